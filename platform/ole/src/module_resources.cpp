// Finds the resource section of an ELF module by reading the file: the ELF
// header, the section headers and the section-name table, each checked
// against the file's size before use.
#include "module_resources.h"

#include <elf.h>

#include <cstring>

#include "objbase.h"
#include <corvane/olersrc.h>
#include "safe_files.h"

namespace corvane::ole {

namespace {

constexpr char kSectionName[] = ".corvane_rsrc";
// Caps at 64 MiB how much any section, or any whole file, can make this code allocate.
constexpr std::size_t kMaxSection = 64 * 1024 * 1024;

// A module file opened for reading, regular files only.
class File {
public:
    explicit File(const std::string& path) {
        int error = 0;
        // The error code is not used. A failed open leaves fd_ invalid, which open() reports.
        fd_ = corvane::kernel::OpenRegularForReading(path, &size_, &error);
    }
    bool open() const { return fd_.valid(); }
    std::size_t size() const { return size_; }
    // Reads exactly n bytes at offset; false when they are not all in the file.
    bool Read(std::size_t offset, void* to, std::size_t n) const {
        // Checks the offset first and then the remaining length, so nothing can overflow. With
        // size 100, offset 90 and n 20, the read fails because 20 > 10.
        if (offset > size_ || n > size_ - offset) return false;
        return corvane::kernel::ReadAt(fd_.get(), offset, to, n) == 0;
    }

private:
    corvane::kernel::UniqueFd fd_;
    std::size_t size_ = 0;
};

HRESULT FindSection(const File& file, std::vector<BYTE>& section) {
    Elf64_Ehdr header;
    // Accepts only 64-bit little-endian ELF whose section-header size matches Elf64_Shdr and whose
    // name-table index is in range.
    if (!file.Read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return TYPE_E_INVDATAREAD;
    auto sectionHeader = [&](std::size_t index, Elf64_Shdr& out) {
        // Every header read goes through File::Read, so an e_shoff or index past the end of the
        // file fails instead of reading outside it.
        return file.Read(static_cast<std::size_t>(header.e_shoff) + index * sizeof(Elf64_Shdr), &out,
                         sizeof out);
    };
    Elf64_Shdr names;
    if (!sectionHeader(header.e_shstrndx, names) || names.sh_size > kMaxSection) return TYPE_E_INVDATAREAD;
    // One extra NUL byte past the table lets strcmp stop inside the buffer even when the last name
    // has no terminator.
    std::vector<char> nameTable(static_cast<std::size_t>(names.sh_size) + 1, '\0');
    if (!file.Read(static_cast<std::size_t>(names.sh_offset), nameTable.data(), nameTable.size() - 1))
        return TYPE_E_INVDATAREAD;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr entry;
        if (!sectionHeader(i, entry)) return TYPE_E_INVDATAREAD;
        // sh_name must start within the table's real bytes. A name out of range is skipped rather
        // than treated as an error.
        if (entry.sh_name >= nameTable.size() - 1 ||
            std::strcmp(&nameTable[entry.sh_name], kSectionName) != 0)
            continue;
        // SHT_NOBITS sections occupy no bytes in the file, so there is nothing to read. The first
        // section with the name is the one used.
        if (entry.sh_type == SHT_NOBITS || entry.sh_size > kMaxSection) return TYPE_E_INVDATAREAD;
        section.resize(static_cast<std::size_t>(entry.sh_size));
        return file.Read(static_cast<std::size_t>(entry.sh_offset), section.data(), section.size())
                   ? S_OK
                   : TYPE_E_INVDATAREAD;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

std::uint32_t LittleEndian32(const BYTE* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

HRESULT ReadResource(const std::string& path, const std::string& type, DWORD id, std::vector<BYTE>& out) {
    File file(path);
    if (!file.open()) return TYPE_E_CANTLOADLIBRARY;
    std::vector<BYTE> section;
    HRESULT hr = FindSection(file, section);
    if (FAILED(hr)) return hr;
    // Entries one after another; the linker may pad between them with zeros.
    std::size_t at = 0;
    while (at < section.size()) {
        // Padding zeros are skipped one byte at a time. An entry cannot start with zero because
        // its magic is "CVRS".
        if (section[at] == 0) {
            ++at;
            continue;
        }
        if (section.size() - at < rsrc::kHeaderSize || std::memcmp(&section[at], "CVRS", 4) != 0)
            return TYPE_E_INVDATAREAD;
        const BYTE* entry = &section[at];
        std::string entryType(reinterpret_cast<const char*>(entry + 4),
                              strnlen(reinterpret_cast<const char*>(entry + 4), rsrc::kTypeSize));
        const std::uint32_t entryId = LittleEndian32(entry + 4 + rsrc::kTypeSize);
        const std::uint32_t size = LittleEndian32(entry + 8 + rsrc::kTypeSize);
        // The size is checked against what remains after the header, which is already known to
        // fit, so the subtraction cannot wrap.
        if (size > section.size() - at - rsrc::kHeaderSize) return TYPE_E_INVDATAREAD;
        if (entryType == type && entryId == id) {
            out.assign(entry + rsrc::kHeaderSize, entry + rsrc::kHeaderSize + size);
            return S_OK;
        }
        // The first entry matching both type and id wins; later duplicates are never reached.
        at += rsrc::kHeaderSize + size;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT ReadWholeFile(const std::string& path, std::vector<BYTE>& out) {
    File file(path);
    if (!file.open()) return TYPE_E_CANTLOADLIBRARY;
    // A whole file larger than the section cap is refused before any allocation.
    if (file.size() > kMaxSection) return TYPE_E_INVDATAREAD;
    out.resize(file.size());
    return file.Read(0, out.data(), out.size()) ? S_OK : TYPE_E_INVDATAREAD;
}

}  // namespace corvane::ole

HRESULT STDAPICALLTYPE ReadModuleResource(LPCSTR szFile, LPCSTR type, DWORD id, BYTE** ppData,
                                          DWORD* pcbData) {
    // The out parameters are reset before any work, so every failure leaves them at null and zero.
    if (!szFile || !type || !ppData || !pcbData) return E_INVALIDARG;
    *ppData = nullptr;
    *pcbData = 0;
    std::vector<BYTE> data;
    HRESULT hr = corvane::ole::ReadResource(szFile, type, id, data);
    if (FAILED(hr)) return hr;
    // CoTaskMemAlloc returns one byte for an empty resource, so success always yields a non-null
    // block, even when *pcbData is 0. The caller frees it with CoTaskMemFree.
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(data.size()));
    if (!block) return E_OUTOFMEMORY;
    if (!data.empty()) std::memcpy(block, data.data(), data.size());
    *ppData = block;
    *pcbData = static_cast<DWORD>(data.size());
    return S_OK;
}
