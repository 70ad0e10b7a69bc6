/*
 * One mutex-guarded map of module settings: each set replaces it whole, each lookup copies a value
 * out.
 */
#include "qor/app/module_settings.h"

#include <mutex>

namespace qor::app {

namespace {

std::mutex settings_mutex;
std::map<std::string, std::string, std::less<>> current_settings;

}  // namespace

void set_module_settings(std::map<std::string, std::string> settings) {
    std::lock_guard lock(settings_mutex);
    current_settings = {settings.begin(), settings.end()};
}

std::optional<std::string> module_setting(std::string_view name) {
    std::lock_guard lock(settings_mutex);
    // Found by string_view directly, which the transparent std::less<> comparator allows.
    const auto it = current_settings.find(name);
    if (it == current_settings.end()) return std::nullopt;
    return it->second;
}

}  // namespace qor::app
