#include "widgets/options/TypedLink.h"

#include "platform/Launcher.h"

#include <algorithm>
#include <cctype>

namespace app {

namespace {

std::string Trimmed(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // The reverse search yields the position just past the last non-blank: " a b " gives 1 and 4,
    // hence "a b". For blank text first is the end and last the beginning, so the result is empty.
    return first < last ? std::string(first, last) : std::string();
}

bool IsWebOrMail(const platform::LaunchDecision& d) {
    return d.kind == platform::LaunchKind::WebAddress ||
           d.kind == platform::LaunchKind::MailAddress;
}

// "name:" at the start, as in "ftp:" or "javascript:"; a port ("host:8080") is no scheme.
bool HasScheme(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::size_t end = text.find_first_of("/?#");
    if (end != std::string::npos && end < colon) return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    const std::string after = text.substr(colon + 1);
    return after.empty() || !std::isdigit(static_cast<unsigned char>(after[0]));
}

// "www.example.com", "example.org/photos?id=1": a host with a dot before any path.
bool LooksLikeAHost(const std::string& text) {
    const std::string host = text.substr(0, text.find_first_of("/?#"));
    // The search for a dot comes first because it fails on an empty host, as with "/home/a.jpg",
    // and so keeps front and back from being called on an empty string.
    return host.find('.') != std::string::npos && host.front() != '.' && host.back() != '.' &&
           host.front() != '/';
}

}  // namespace

TypedLinkCheck CheckTypedLink(const std::string& typed) {
    const std::string link = Trimmed(typed);
    if (link.empty()) return {{}, "Please enter a valid URL."};
    const platform::LaunchDecision asTyped = platform::CheckLaunchTarget(link);
    if (IsWebOrMail(asTyped)) return {link, {}};
    if (!HasScheme(link) && LooksLikeAHost(link)) {
        const std::string web = "http://" + link;
        const platform::LaunchDecision asWeb = platform::CheckLaunchTarget(web);
        if (IsWebOrMail(asWeb)) return {web, {}};
        return {{}, link + " is not a web address that can be opened (" + asWeb.reason + ")."};
    }
    return {{},
            link +
                " cannot be checked: only web addresses (http://, https://, or a site "
                "such as www.example.com) and mail addresses (mailto:) are opened."};
}

}  // namespace app
