/*
 * Keeps module settings in one mutex-guarded map that set_module_settings replaces whole and
 * module_setting reads by copy.
 */
#include "qor/app/module_settings.h"

#include <mutex>

namespace qor::app {

namespace {

std::mutex settings_mutex;
// std::less<> lets find() take the string_view without building a string.
std::map<std::string, std::string, std::less<>> settings;

}  // namespace

void set_module_settings(std::map<std::string, std::string> given) {
    std::lock_guard lock(settings_mutex);
    settings = {given.begin(), given.end()};
}

std::optional<std::string> module_setting(std::string_view name) {
    std::lock_guard lock(settings_mutex);
    const auto found = settings.find(name);
    if (found == settings.end()) return std::nullopt;
    return found->second;
}

}  // namespace qor::app
