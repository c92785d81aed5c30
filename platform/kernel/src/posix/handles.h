// What a HANDLE of this layer points at: a named mutex or an open file,
// each deleted through CloseHandle.
#pragma once

#include "safe_files.h"

namespace corvane::kernel {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// A file opened as a path only (CreateFile with no access).
class FileObject : public KernelObject {
public:
    explicit FileObject(UniqueFd fd) : fd_(std::move(fd)) {}
    int fd() const { return fd_.get(); }

private:
    UniqueFd fd_;
};

}  // namespace corvane::kernel
