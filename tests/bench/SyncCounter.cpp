// Preloaded (LD_PRELOAD) into a program that a benchmark runs: counts the program's fsync,
// fdatasync and rename calls and, when it ends, writes them and its CPU time to the file that
// MOORLINE_SYNC_COUNTS names, one "name value" line each.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/resource.h>

namespace {

struct Counts {
    std::atomic<long> fsyncs{0};
    std::atomic<long> renames{0};

    ~Counts() {
        const char* path = std::getenv("MOORLINE_SYNC_COUNTS");
        if (!path)
            return;
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const double cpu =
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        if (FILE* out = std::fopen(path, "w")) {
            std::fprintf(out, "fsync %ld\nrename %ld\ncpu %.6f\n", fsyncs.load(), renames.load(),
                         cpu);
            std::fclose(out);
        }
    }
};

Counts& counts() {
    static Counts instance;
    return instance;
}

template <typename Function> Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd) {
    static const auto next = real<int (*)(int)>("fsync");
    ++counts().fsyncs;
    return next(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto next = real<int (*)(int)>("fdatasync");
    ++counts().fsyncs;
    return next(fd);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    ++counts().renames;
    return next(from, to);
}
