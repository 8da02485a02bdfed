// Launcher plug-ins for the panel's tests. The full one exports every entry
// of the contract; TEST_PLUGIN_MINIMAL builds one with only its name, which
// it reports with result 0.
#include <cstdio>

#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef TEST_PLUGIN_MINIMAL
TEST_PLUGIN_EXPORT int GetPluginName(char* buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s", "Test Plugin A");
    return 1;
}
TEST_PLUGIN_EXPORT int GetPluginPath(char* buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s", "/bin/sh");
    return 1;
}
TEST_PLUGIN_EXPORT int GetPluginArg(char* buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s", "-c true");
    return 1;
}
TEST_PLUGIN_EXPORT int GetPluginStart(char* buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s", "/tmp");
    return 1;
}
TEST_PLUGIN_EXPORT int GetPluginRun() { return 2; }
TEST_PLUGIN_EXPORT int ShowPluginUI(void*) { return 1; }
#else
TEST_PLUGIN_EXPORT int GetPluginName(char* buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "%s", "Test Plugin B");
    return 0;
}
#endif
