// BSTR, its UTF-8 forms, _bstr_t, GUID text and HRESULT descriptions.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "comdef.h"
#include "objbase.h"
#include <corvane/hresult.h>
#include <corvane/bstrutf8.h>

namespace {

TEST(Bstr, IsLengthPrefixedMayHoldNulsAndNullIsEmpty) {
    const OLECHAR text[] = {u'a', 0, u'b'};
    BSTR bstr = SysAllocStringLen(text, 3);
    ASSERT_NE(nullptr, bstr);
    std::uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<char*>(bstr) - 4, 4);
    EXPECT_EQ(6u, prefix);
    EXPECT_EQ(3u, SysStringLen(bstr));
    EXPECT_EQ(u'b', bstr[2]);
    EXPECT_EQ(0, bstr[3]);  // NUL after the text
    SysFreeString(bstr);

    EXPECT_EQ(0u, SysStringLen(nullptr));
    EXPECT_EQ(nullptr, SysAllocString(nullptr));
    BSTR zeros = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(2u, SysStringLen(zeros));
    EXPECT_EQ(0, zeros[0]);
    SysFreeString(zeros);
    SysFreeString(nullptr);

    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(3u, SysStringByteLen(odd));
    EXPECT_EQ(1u, SysStringLen(odd));
    SysFreeString(odd);
}

TEST(Bstr, ReAllocationMayReadFromTheOldText) {
    BSTR bstr = SysAllocString(u"abcdef");
    ASSERT_TRUE(SysReAllocString(&bstr, bstr + 2));
    EXPECT_EQ(std::u16string(u"cdef"), std::u16string(bstr, SysStringLen(bstr)));
    ASSERT_TRUE(SysReAllocStringLen(&bstr, bstr, 2));
    EXPECT_EQ(std::u16string(u"cd"), std::u16string(bstr, SysStringLen(bstr)));
    SysFreeString(bstr);
}

// Freed blocks are reused for later texts (in builds without the cache the
// same holds trivially): whatever length a reused block had before, the new
// text, its length and its NUL are exactly what was asked for.
TEST(Bstr, ReusedBlocksHoldExactlyTheNewText) {
    for (int round = 0; round < 3; ++round) {
        std::vector<BSTR> texts;
        for (UINT length : {0u, 1u, 5u, 6u, 7u, 60u, 61u, 124u, 125u, 126u, 400u}) {
            std::u16string wanted(length, static_cast<char16_t>(u'a' + length % 26));
            BSTR bstr = SysAllocStringLen(round == 2 ? nullptr : wanted.data(), length);
            ASSERT_NE(nullptr, bstr);
            ASSERT_EQ(length, SysStringLen(bstr));
            if (round == 2) wanted.assign(length, 0);
            EXPECT_EQ(wanted, std::u16string(bstr, length));
            EXPECT_EQ(0, bstr[length]);
            texts.push_back(bstr);
        }
        // Freed in an order other than their making, so that classes fill and overflow.
        for (auto it = texts.rbegin(); it != texts.rend(); ++it) SysFreeString(*it);
        BSTR odd = SysAllocStringByteLen("abcde", 5);
        EXPECT_EQ(5u, SysStringByteLen(odd));
        EXPECT_EQ(0, reinterpret_cast<const char*>(odd)[5]);
        EXPECT_EQ(0, reinterpret_cast<const char*>(odd)[6]);
        SysFreeString(odd);
    }
    std::vector<BSTR> many;
    for (int k = 0; k < 40; ++k) many.push_back(SysAllocString(u"cInvName"));
    for (BSTR bstr : many) SysFreeString(bstr);
    BSTR again = SysAllocString(u"cInvName");
    EXPECT_EQ(std::u16string(u"cInvName"), std::u16string(again, SysStringLen(again)));
    SysFreeString(again);
}

// Texts made and freed on a thread that then ends, also by a thread-local
// object that frees its text after the thread's kept blocks were released:
// every block goes back to the heap (checked by the memory checker runs).
TEST(Bstr, TextsOfAThreadThatEndsAreReleased) {
    struct FreedAtThreadEnd {
        BSTR text = SysAllocString(u"freed while the thread ends");
        ~FreedAtThreadEnd() { SysFreeString(text); }
    };
    std::thread worker([] {
        thread_local FreedAtThreadEnd late;  // made first, so it ends last
        EXPECT_EQ(27u, SysStringLen(late.text));
        for (int k = 0; k < 10; ++k) SysFreeString(SysAllocStringLen(nullptr, static_cast<UINT>(k * 7)));
    });
    worker.join();
}

TEST(Bstr, Utf8RoundTripsAndIllFormedInputBecomesReplacement) {
    const char* texts[] = {"金税:开票成功", "plain", "", "a\U0001F600b"};
    for (const char* text : texts) {
        _bstr_t wide(text);
        EXPECT_EQ(text, wide.utf8());
    }
    _bstr_t emoji("\U0001F600");
    EXPECT_EQ(2u, emoji.length());  // a surrogate pair

    BSTR broken = SysAllocStringFromUTF8("a\xC3(\xF0\x9F\x98", -1);
    EXPECT_EQ(std::u16string(u"a\uFFFD(\uFFFD\uFFFD\uFFFD"), std::u16string(broken, SysStringLen(broken)));
    SysFreeString(broken);

    // Either side of the length decoded on the stack, the same mending.
    for (std::size_t padding : {250u, 251u, 252u, 253u, 254u}) {
        const std::string text = std::string(padding, 'a') + "\xC3(\xE9\x87\x91";  // broken, then 金
        BSTR mended = SysAllocStringFromUTF8(text.data(), static_cast<INT>(text.size()));
        EXPECT_EQ(std::u16string(padding, u'a') + u"\uFFFD(金", std::u16string(mended, SysStringLen(mended)))
            << text.size() << " bytes";
        SysFreeString(mended);
    }

    const OLECHAR lone[] = {u'x', 0xD800, u'y'};
    _bstr_t loneSurrogate(lone, 3);
    EXPECT_EQ("x\xEF\xBF\xBDy", loneSurrogate.utf8());

    char small[4];
    BSTR longer = SysAllocString(u"abcdef");
    EXPECT_EQ(7u, SysStringToUTF8(longer, small, sizeof small));  // too small: nothing written, size answered
    SysFreeString(longer);
}

TEST(BstrHolder, CopiesJoinsComparesAndHandsOver) {
    _bstr_t a(u"金税"), b("金税");
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == u"金税");
    _bstr_t joined = a + _bstr_t(":ok");
    EXPECT_EQ("金税:ok", joined.utf8());
    EXPECT_TRUE(_bstr_t() == _bstr_t(u""));
    EXPECT_TRUE(_bstr_t(u"a") < _bstr_t(u"b"));

    BSTR owned = joined.copy();
    EXPECT_NE(owned, joined.GetBSTR());
    _bstr_t taken(owned, false);
    EXPECT_EQ(owned, taken.GetBSTR());
    BSTR detached = taken.Detach();
    EXPECT_EQ(nullptr, taken.GetBSTR());
    SysFreeString(detached);
}

TEST(Guid, TextRoundTripsAndMalformedTextIsRefused) {
    CLSID clsid;
    ASSERT_EQ(S_OK, CLSIDFromString(u"{6a1d0c3e-5b2f-4e8a-9c71-2d4b8e0f1a10}", &clsid));
    OLECHAR text[39];
    EXPECT_EQ(39, StringFromGUID2(clsid, text, 39));
    EXPECT_EQ(std::u16string(u"{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A10}"), std::u16string(text));
    EXPECT_EQ(0, StringFromGUID2(clsid, text, 38));
    for (const OLECHAR* bad :
         {u"6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A10", u"{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A1G}",
          u"{6A1D0C3E+5B2F-4E8A-9C71-2D4B8E0F1A10}", u"{}"})
        EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(bad, &clsid)) << std::string(bad, bad + 3);
}

TEST(HResult, EveryCodeHasAReadableDescription) {
    EXPECT_STREQ("Class not registered", HResultDescription(REGDB_E_CLASSNOTREG));
    EXPECT_STREQ("Type mismatch", HResultDescription(DISP_E_TYPEMISMATCH));
    EXPECT_STREQ("CoInitialize has not been called", HResultDescription(CO_E_NOTINITIALIZED));
    EXPECT_STREQ("The registry file is corrupt and has been left as it is",
                 HResultDescription(HRESULT_FROM_WIN32(ERROR_REGISTRY_CORRUPT)));
    EXPECT_STREQ("Unknown error 0x8004ABCD", HResultDescription(static_cast<HRESULT>(0x8004ABCD)));
    _com_error error(RPC_E_WRONG_THREAD);
    EXPECT_STRNE("", error.ErrorMessage());
    EXPECT_EQ(0u, error.Description().length());  // no error object
}

}  // namespace
