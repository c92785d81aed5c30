// The ANSI code page (GBK) to the toolkit's UTF-16 texts, through iconv.
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "widgets.h"

namespace {

// An iconv descriptor released on every path.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(::iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) ::iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

}  // namespace

QString AfxTextFromAnsi(const char* lpsz) {
    if (lpsz == nullptr) return QString();
    Converter converter("UTF-8", "GBK");
    if (!converter.valid()) return QString::fromLatin1(lpsz);

    std::string in(lpsz);
    std::string out;
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = ::iconv(converter.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // An invalid or cut-off character: one replacement character, and
            // the scan goes on after its first byte.
            out.append("\xEF\xBF\xBD");
            ++inPtr;
            --inLeft;
        }
    }
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}
