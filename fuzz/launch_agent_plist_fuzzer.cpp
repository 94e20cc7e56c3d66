// The launch agent file carries the product name and the program's path, which
// come from the file system. Any such text must either be refused (it holds
// something XML cannot carry) or give a well-formed document whose values read
// back exactly. The reader below covers the subset of XML the agent file uses:
// declaration, document type, elements with attributes, character data and
// references; it refuses anything else.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/login_item_launchd.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_unicode.h"

using namespace ombrel;
using ombrel::desktop::launch_agent_plist;

namespace {

struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Element> children;
    std::string text;  // character data, references resolved, line ends normalised
};

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

class XmlReader {
public:
    explicit XmlReader(std::string_view doc) : doc_(doc) {}

    Element read_document() {
        std::vector<fuzz::DecodedChar> chars;
        fuzz::require(fuzz::decode_utf8_reference(doc_, chars), "the document is UTF-8");
        for (const auto& c : chars)
            fuzz::require(fuzz::is_xml_char_reference(c.code), "every character is an XML Char");

        expect("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        skip_space();
        if (doc_.substr(pos_).starts_with("<!DOCTYPE")) read_doctype();
        skip_space();
        Element root = read_element();
        skip_space();
        fuzz::require(pos_ == doc_.size(), "nothing but white space follows the root element");
        return root;
    }

private:
    void expect(std::string_view text) {
        fuzz::require(doc_.substr(pos_).starts_with(text), "expected text present", text);
        pos_ += text.size();
    }

    bool at_end() const { return pos_ >= doc_.size(); }
    char peek() const { return at_end() ? '\0' : doc_[pos_]; }

    void skip_space() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++pos_;
    }

    // <!DOCTYPE name PUBLIC "..." "..."> without an internal subset.
    void read_doctype() {
        expect("<!DOCTYPE");
        while (!at_end() && peek() != '>') {
            fuzz::require(peek() != '[' && peek() != '<', "no internal subset in the document type");
            if (peek() == '"') {
                const std::size_t close = doc_.find('"', pos_ + 1);
                fuzz::require(close != std::string_view::npos, "quoted literal closed");
                pos_ = close;
            }
            ++pos_;
        }
        expect(">");
    }

    static bool name_char(char c, bool first) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
        return first ? letter : letter || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    std::string read_name() {
        const std::size_t start = pos_;
        while (!at_end() && name_char(peek(), pos_ == start)) ++pos_;
        fuzz::require(pos_ > start, "a name is present");
        return std::string(doc_.substr(start, pos_ - start));
    }

    // Character data up to the next "<" (or the closing quote of an attribute).
    std::string read_text(char stop) {
        std::string out;
        while (!at_end() && peek() != '<' && peek() != stop) {
            const char c = peek();
            if (c == '&') {
                out += read_reference();
                continue;
            }
            fuzz::require(!doc_.substr(pos_).starts_with("]]>"), "no ]]> in character data");
            if (c == '\r') {  // line ends read as a single line feed
                ++pos_;
                if (peek() == '\n') ++pos_;
                out.push_back('\n');
                continue;
            }
            out.push_back(c);
            ++pos_;
        }
        return out;
    }

    std::string read_reference() {
        expect("&");
        const std::size_t semicolon = doc_.find(';', pos_);
        fuzz::require(semicolon != std::string_view::npos, "a reference ends with ;");
        const std::string_view body = doc_.substr(pos_, semicolon - pos_);
        pos_ = semicolon + 1;
        if (body == "amp") return "&";
        if (body == "lt") return "<";
        if (body == "gt") return ">";
        if (body == "quot") return "\"";
        if (body == "apos") return "'";
        fuzz::require(body.size() >= 2 && body[0] == '#', "only predefined or character references", body);
        const bool hex = body[1] == 'x';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        fuzz::require(!digits.empty() && digits.size() <= 8, "a character reference has digits", body);
        char32_t code = 0;
        for (const char d : digits) {
            int value = -1;
            if (d >= '0' && d <= '9') value = d - '0';
            if (hex && d >= 'a' && d <= 'f') value = d - 'a' + 10;
            if (hex && d >= 'A' && d <= 'F') value = d - 'A' + 10;
            fuzz::require(value >= 0, "a character reference has only digits", body);
            code = code * (hex ? 16 : 10) + static_cast<char32_t>(value);
        }
        fuzz::require(fuzz::is_xml_char_reference(code), "a character reference names an XML Char", body);
        std::string out;
        append_utf8(out, code);
        return out;
    }

    Element read_element() {
        expect("<");
        fuzz::require(peek() != '!' && peek() != '?', "no comments, CDATA or processing instructions");
        Element element;
        element.name = read_name();
        for (;;) {
            const std::size_t before = pos_;
            skip_space();
            if (peek() == '/' || peek() == '>') break;
            fuzz::require(pos_ > before, "attributes are separated by white space");
            std::string name = read_name();
            for (const auto& attribute : element.attributes)
                fuzz::require(attribute.first != name, "no attribute appears twice", name);
            skip_space();
            expect("=");
            skip_space();
            expect("\"");
            std::string value = read_text('"');
            expect("\"");
            element.attributes.emplace_back(std::move(name), std::move(value));
        }
        if (peek() == '/') {
            expect("/>");
            return element;
        }
        expect(">");
        for (;;) {
            element.text += read_text('<');
            fuzz::require(!at_end(), "every element is closed", element.name);
            if (doc_.substr(pos_).starts_with("</")) break;
            element.children.push_back(read_element());
        }
        expect("</");
        fuzz::require(read_name() == element.name, "the end tag matches the start tag", element.name);
        skip_space();
        expect(">");
        return element;
    }

    std::string_view doc_;
    std::size_t pos_ = 0;
};

bool is_blank(const std::string& text) { return text.find_first_not_of(" \t\n") == std::string::npos; }

// The text of a leaf element such as <string> or <key>.
const std::string& leaf_text(const Element& element, const char* name) {
    fuzz::require(element.name == name && element.children.empty(), "a leaf element of the expected kind", name);
    return element.text;
}

bool storable(const std::string& text) {
    std::vector<fuzz::DecodedChar> chars;
    if (!fuzz::decode_utf8_reference(text, chars)) return false;
    for (const auto& c : chars)
        if (!fuzz::is_xml_char_reference(c.code)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string label = provider.ConsumeRandomLengthString(256);
    std::vector<std::string> arguments(provider.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (auto& argument : arguments) argument = provider.ConsumeRandomLengthString(256);

    bool all_storable = storable(label);
    for (const auto& argument : arguments) all_storable = all_storable && storable(argument);

    const auto plist = launch_agent_plist(label, arguments);
    fuzz::require(plist.ok() == all_storable, "refused exactly when a text cannot be stored in XML",
                  plist.ok() ? "accepted" : plist.error());
    if (!plist.ok()) return 0;

    const Element root = XmlReader(plist.value()).read_document();
    fuzz::require(root.name == "plist" && root.children.size() == 1 && is_blank(root.text), "one plist element");
    const Element& dict = root.children[0];
    fuzz::require(dict.name == "dict" && is_blank(dict.text) && dict.children.size() == 6, "a dict of three entries");

    fuzz::require(leaf_text(dict.children[0], "key") == "Label", "the first key is Label");
    fuzz::require(leaf_text(dict.children[1], "string") == label, "the label reads back exactly", plist.value());

    fuzz::require(leaf_text(dict.children[2], "key") == "ProgramArguments", "the second key is ProgramArguments");
    const Element& array = dict.children[3];
    fuzz::require(array.name == "array" && is_blank(array.text) && array.children.size() == arguments.size(),
                  "one array element per argument");
    for (std::size_t i = 0; i < arguments.size(); ++i)
        fuzz::require(leaf_text(array.children[i], "string") == arguments[i], "an argument reads back exactly",
                      plist.value());

    fuzz::require(leaf_text(dict.children[4], "key") == "RunAtLoad", "the third key is RunAtLoad");
    fuzz::require(dict.children[5].name == "true" && dict.children[5].children.empty() && dict.children[5].text.empty(),
                  "RunAtLoad is true");
    return 0;
}
