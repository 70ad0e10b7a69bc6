#include "link_target.h"

#include <vector>

#include "qor/rpc4/errors.h"

namespace qor::rpc4 {
namespace fs = std::filesystem;

namespace {

// Linux's own limit on links followed while resolving one path.
constexpr int kMaxLinks = 40;

// The elements of `path` in reverse, so that the next one to walk is at the back.
void push_elements(const fs::path& path, std::vector<fs::path>& pending) {
    std::vector<fs::path> elements(path.begin(), path.end());
    pending.insert(pending.end(), elements.rbegin(), elements.rend());
}

}  // namespace

fs::path link_target(const fs::path& path) {
    std::vector<fs::path> pending;
    push_elements(fs::absolute(path), pending);
    fs::path reached;
    int links = 0;
    while (!pending.empty()) {
        const fs::path element = std::move(pending.back());
        pending.pop_back();
        if (element.empty() || element == ".") {
            continue;
        } else if (element.has_root_directory()) {
            reached = element;  // an absolute link target starts over from the root
        } else if (element == "..") {
            reached = reached.parent_path();
        } else {
            fs::path next = reached / element;
            std::error_code unreadable;
            if (!fs::is_symlink(fs::symlink_status(next, unreadable))) {
                reached = std::move(next);
                continue;
            }
            if (++links > kMaxLinks) throw Unprocessable("Too many symbolic links: " + path.string());
            // Relative to the link's own folder, which is where `reached` stands.
            push_elements(fs::read_symlink(next), pending);
        }
    }
    return reached;
}

}  // namespace qor::rpc4
