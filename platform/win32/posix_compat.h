// POSIX file calls the cartridge loader and the front end's settings and
// screenshot files use, on the Windows C runtime (forced into the Windows
// build of the machine and front-end libraries). Files are
// always opened in binary mode; Windows has no FIFOs, sockets or terminals
// to guard against, and its open never blocks, so those flags are nothing.
#pragma once
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <direct.h>
#include <time.h>

#undef O_RDONLY
#define O_RDONLY (_O_RDONLY | _O_BINARY)
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(m) 0
#endif
#ifndef F_GETFL
#define F_GETFL 3
#define F_SETFL 4
#endif

#ifdef __cplusplus
// Flags cannot be changed after opening here; the loader only clears
// O_NONBLOCK, which is nothing on Windows.
inline int fcntl(int, int, ...) { return 0; }

// Folders have no permission bits here; links are not followed anyway.
inline int mkdir(const char* path, int) { return _mkdir(path); }
inline int lstat(const char* path, struct stat* st) { return stat(path, st); }

inline struct tm* localtime_r(const time_t* t, struct tm* out) { return localtime_s(out, t) == 0 ? out : nullptr; }

// Reads at offset and leaves the file position where it was, as POSIX
// does (the zip reader takes the descriptor at that position).
inline long pread(int fd, void* buffer, unsigned long count, long long offset) {
    const long long at = _lseeki64(fd, 0, SEEK_CUR);
    if (at < 0 || _lseeki64(fd, offset, SEEK_SET) < 0) return -1;
    const long got = _read(fd, buffer, static_cast<unsigned>(count));
    _lseeki64(fd, at, SEEK_SET);
    return got;
}
#endif
