#include "shell/sni/pixmaps.h"

#include <algorithm>

namespace ombrel::shell::sni {

namespace {

bool well_formed(const IconImage& image) {
    return image.width > 0 && image.height > 0 &&
           image.rgba.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
}

Pixmap to_argb(const IconImage& image) {
    Pixmap pixmap{image.width, image.height, std::vector<std::uint8_t>(image.rgba.size())};
    for (std::size_t at = 0; at < image.rgba.size(); at += 4) {
        pixmap.argb[at] = image.rgba[at + 3];
        pixmap.argb[at + 1] = image.rgba[at];
        pixmap.argb[at + 2] = image.rgba[at + 1];
        pixmap.argb[at + 3] = image.rgba[at + 2];
    }
    return pixmap;
}

}  // namespace

std::vector<Pixmap> pixmaps_from_icon(const Icon& icon) {
    std::vector<IconImage> images(icon.sizes.begin(), icon.sizes.end());
    images.push_back(IconImage{icon.width, icon.height, icon.rgba});
    // Smallest first; for a size given twice the first drawing wins.
    std::stable_sort(images.begin(), images.end(), [](const IconImage& a, const IconImage& b) {
        return std::make_pair(a.width, a.height) < std::make_pair(b.width, b.height);
    });
    std::vector<Pixmap> pixmaps;
    for (const auto& image : images) {
        if (!well_formed(image)) continue;
        if (!pixmaps.empty() && pixmaps.back().width == image.width && pixmaps.back().height == image.height) continue;
        pixmaps.push_back(to_argb(image));
    }
    return pixmaps;
}

}  // namespace ombrel::shell::sni
