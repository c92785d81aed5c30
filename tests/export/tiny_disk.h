// A nearly full disk for the tests of what happens when writing runs out of
// room: a tmpfs of a few KiB mounted in a scratch directory (needs root; the
// tests that use it skip themselves where mounting is not allowed).
#pragma once

#include <sys/mount.h>

#include <string>

#include "scratch_dir.h"

namespace corvane::test {

class TinyDisk {
public:
    explicit TinyDisk(std::size_t nBytes) : dir_("tinydisk") {
        std::string options = "size=" + std::to_string(nBytes);
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~TinyDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    bool mounted() const { return mounted_; }
    std::string File(const std::string& name) const { return dir_.File(name); }

private:
    ScratchDir dir_;
    bool mounted_ = false;
};

}  // namespace corvane::test
