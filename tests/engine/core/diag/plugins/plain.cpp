// A plug-in without a library object of its own.
extern "C" int diagPlainPluginValue() {
    return 7;
}
