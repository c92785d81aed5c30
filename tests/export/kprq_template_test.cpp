// The invoice-date dialog's template as the module carries it: on Windows the
// RT_DIALOG resource 129 of Corvane.dll, compiled by the resource compiler;
// on Linux the resource table linked into this program. Both hold the same
// frame and the same six controls.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resource.h"

#if defined(_WIN32)
#include <windows.h>
//
#include <commctrl.h>

#include "export_library.h"
#else
#include <corvane/dialogtemplate.h>

#include "Corvane.rc.h"
#endif

namespace {

// One control as read from either source; the defaulted == compares every field, so one check
// covers class, id, text, position, size and style together.
struct ItemSeen {
    std::u16string windowClass;  // upper case: window classes are named without regard to case
    int id;
    std::u16string text;
    int x, y, cx, cy;
    unsigned long style;
    bool operator==(const ItemSeen&) const = default;
};

// Every field defaults to zero or empty, so a template that is not found comes back with language
// 0 and no items and fails the test's expectations rather than crashing it.
struct TemplateSeen {
    unsigned language = 0;
    unsigned long style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption, face;
    int points = 0;
    std::vector<ItemSeen> items;
};

// Changes only ASCII a to z; every other character stays, e.g. u"SysDateTimePick32" becomes
// u"SYSDATETIMEPICK32" however the source spells the class.
std::u16string Upper(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return text;
}

#if defined(_WIN32)
// Reads the dialog template's binary layout: WORDs, each control's entry on
// a DWORD boundary; a name is a text, or 0xFFFF and an ordinal.
class TemplateReader {
public:
    TemplateReader(const WORD* p, std::size_t nWords) : p_(p), end_(p + nWords) {}

    // Answers 0 once the end is reached instead of reading past the resource, so a truncated
    // template reads as zeros.
    WORD Word() { return p_ < end_ ? *p_++ : 0; }
    // The low word comes first, e.g. the words 0x0040 and 0x80C8 give 0x80C80040.
    DWORD Dword() {
        // The low word is read in its own statement because the order in which the two operands of
        // | are evaluated is unspecified.
        const DWORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    std::u16string NameOrOrdinal() {
        // 0xFFFF is followed by an ordinal; only the ordinals 0x0080 and 0x0082 are named, and any
        // other gives a text that matches no expected class.
        if (p_ < end_ && *p_ == 0xFFFF) {
            ++p_;
            switch (Word()) {  // the system's classes by ordinal
                case 0x0080:
                    return u"BUTTON";
                case 0x0082:
                    return u"STATIC";
                default:
                    return u"#ordinal";
            }
        }
        return Text();
    }
    std::u16string Text() {
        std::u16string text;
        while (p_ < end_ && *p_ != 0) text += static_cast<char16_t>(*p_++);
        // Steps over the terminating zero word.
        ++p_;
        return text;
    }
    // Offsets count WORDs from the template's start, so an odd count is off a DWORD boundary and
    // one padding word is skipped, e.g. 13 words read moves to 14.
    void AlignDword(const WORD* start) {
        if ((p_ - start) % 2 != 0) ++p_;
    }

private:
    const WORD* p_;
    const WORD* end_;
};

TemplateSeen ReadTemplate() {
    TemplateSeen seen;
    corvane::test::ExportLibrary library;
    const LANGID language = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    // The lookup is bound to the simplified Chinese language, so a template in any other language
    // is not found and seen stays empty.
    const HRSRC hResource = ::FindResourceExW(library.module(), MAKEINTRESOURCEW(5) /* RT_DIALOG */,
                                              MAKEINTRESOURCEW(IDD_KPRQ), language);
    if (hResource == nullptr) return seen;
    const auto* start = static_cast<const WORD*>(::LockResource(::LoadResource(library.module(), hResource)));
    // SizeofResource answers bytes; the reader bounds itself in WORDs.
    TemplateReader in(start, ::SizeofResource(library.module(), hResource) / sizeof(WORD));
    // The language is recorded only once the resource was found in that language.
    seen.language = language;
    seen.style = in.Dword();
    in.Dword();  // extended style
    const int nItems = in.Word();
    // Coordinates are signed 16-bit values, so the casts to short read 0xFFFF as -1 rather than
    // 65535.
    seen.x = static_cast<short>(in.Word());
    seen.y = static_cast<short>(in.Word());
    seen.cx = static_cast<short>(in.Word());
    seen.cy = static_cast<short>(in.Word());
    // The menu and window-class names are read only to move past them.
    in.NameOrOrdinal();  // menu
    in.NameOrOrdinal();  // window class
    seen.caption = in.Text();
    // The point size and face are present only with DS_SETFONT; without it points stays 0 and face
    // empty.
    if ((seen.style & DS_SETFONT) != 0) {
        seen.points = in.Word();
        seen.face = in.Text();
    }
    for (int i = 0; i < nItems; ++i) {
        // Each item starts on a DWORD boundary counted from the template's start, not from the
        // previous item.
        in.AlignDword(start);
        ItemSeen item{};
        item.style = in.Dword();
        in.Dword();  // extended style
        item.x = static_cast<short>(in.Word());
        item.y = static_cast<short>(in.Word());
        item.cx = static_cast<short>(in.Word());
        item.cy = static_cast<short>(in.Word());
        // Cast to short so a static control's 0xFFFF id reads -1, as the expected list states it.
        item.id = static_cast<short>(in.Word());
        item.windowClass = Upper(in.NameOrOrdinal());
        item.text = in.NameOrOrdinal();
        const WORD nExtra = in.Word();
        // The creation-data length is in bytes and is skipped in words, rounded up: 3 bytes skip 2
        // words.
        for (WORD b = 0; b < (nExtra + 1) / 2; ++b) in.Word();
        seen.items.push_back(item);
    }
    return seen;
}
#else
// Scans the linked resource table for IDD_KPRQ; with no match seen keeps its defaults, and with
// several matches the last one wins because seen is reassigned.
TemplateSeen ReadTemplate() {
    TemplateSeen seen;
    for (int i = 0; i < g_CorvaneResources.nDialogs; ++i) {
        const AFX_DLGTEMPLATE& t = g_CorvaneResources.pDialogs[i];
        if (t.nIDTemplate != IDD_KPRQ) continue;
        // The braced list follows TemplateSeen's field order, with items left empty to be filled
        // below.
        seen = {t.wLanguage, t.dwStyle, t.x, t.y, t.cx, t.cy, t.lpszCaption, t.lpszFont, t.wPointSize, {}};
        for (int j = 0; j < t.nItems; ++j) {
            const AFX_DLGITEMTEMPLATE& item = t.pItems[j];
            seen.items.push_back({Upper(item.lpszClass), item.nID, item.lpszText, item.x, item.y, item.cx,
                                  item.cy, static_cast<unsigned long>(item.dwStyle)});
        }
    }
    return seen;
}
#endif

TEST(KprqTemplate, IsTheChineseDateDialogWithSixControls) {
    const TemplateSeen seen = ReadTemplate();
    EXPECT_EQ(seen.language, static_cast<unsigned>(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)));
    EXPECT_EQ(seen.style, static_cast<unsigned long>(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION));
    // States the absent close box on its own, so a failure names that bit and not just a different
    // style value.
    EXPECT_EQ((seen.style & WS_SYSMENU), 0u);  // no close box
    // Comparing the four values as vectors prints all of them in one failure message.
    EXPECT_EQ((std::vector<int>{seen.x, seen.y, seen.cx, seen.cy}), (std::vector<int>{0, 0, 214, 65}));
    EXPECT_EQ(seen.caption, u"请选择");
    EXPECT_EQ(seen.face, u"MS Sans Serif");
    EXPECT_EQ(seen.points, 10);

    const unsigned long child = WS_CHILD | WS_VISIBLE;
    const std::vector<ItemSeen> expected = {
        {u"BUTTON", IDOK, u"确定", 164, 42, 43, 16, child | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {u"SYSDATETIMEPICK32", IDC_KPRQ_START, u"DateTimePicker2", 34, 20, 70, 11,
         child | DTS_LONGDATEFORMAT | WS_TABSTOP},
        {u"SYSDATETIMEPICK32", IDC_KPRQ_END, u"DateTimePicker2", 134, 20, 70, 11,
         child | DTS_LONGDATEFORMAT | WS_TABSTOP},
        {u"STATIC", -1, u"开始:", 13, 21, 19, 8, child | SS_LEFT | WS_GROUP},
        {u"STATIC", -1, u"截止:", 115, 21, 19, 8, child | SS_LEFT | WS_GROUP},
        {u"BUTTON", -1, u"开票日期", 7, 7, 201, 31, child | BS_GROUPBOX},
    };
    // ASSERT stops the test on a count mismatch, so the indexing below stays in range.
    ASSERT_EQ(seen.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The index labels which control failed, since the == comparison reports no field detail.
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen.items[i] == expected[i]);
    }
}

}  // namespace
