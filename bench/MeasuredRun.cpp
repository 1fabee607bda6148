// Runs a command and writes its wall time, CPU time (nanoseconds) and peak memory (KiB) to the
// file named first. The benchmark starts its commands through this small program: a process
// started directly by the benchmark would count the benchmark's own memory, which it shares
// until exec, in its peak.
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: velmora_measured_run RESULT-FILE COMMAND [ARGUMENT…]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        ::execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (::wait4(child, &status, 0, &usage) < 0)
        return 2;
    const auto wall = std::chrono::steady_clock::now() - start;
    const auto nanoseconds = [](const timeval &time) { return time.tv_sec * 1000000000LL + time.tv_usec * 1000LL; };
    std::FILE *result = std::fopen(argv[1], "w");
    if (!result)
        return 2;
    std::fprintf(result, "%lld %lld %ld\n", static_cast<long long>(std::chrono::nanoseconds(wall).count()),
                 nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime), usage.ru_maxrss);
    std::fclose(result);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
