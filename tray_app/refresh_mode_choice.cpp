#include "tray_app/refresh_mode_choice.h"

namespace ombrel {

RefreshMode mode_after_choice(RefreshMode current, RefreshMode requested) {
    return current == requested ? RefreshMode::none : requested;
}

ModeChoice RefreshModeChoice::choose(RefreshMode requested) {
    chosen_ = mode_after_choice(chosen_, requested);
    return {requested, chosen_, ++generation_};
}

}  // namespace ombrel
