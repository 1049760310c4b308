// Loads the plug-in in a process without an application object, as a careless host would, and
// calls DBSync with a session handle; exits with what DBSync returned.
#include <QLibrary>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2)
        return 100;
    QLibrary module(QString::fromLocal8Bit(argv[1]));
    auto dbSync = reinterpret_cast<int (*)(void*, void*, void*)>(module.resolve("DBSync"));
    if (!dbSync) {
        std::fprintf(stderr, "%s\n", qPrintable(module.errorString()));
        return 101;
    }
    alignas(std::max_align_t) unsigned char session[256] = {};  // never read without an application
    return dbSync(nullptr, session, nullptr);
}
