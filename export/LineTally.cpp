/*
 * Keeps the skip tally in a fixed array of groups, each a reason with its detail, a count and up
 * to kLinesShown line numbers counted from 1. CountSkip numbers a line by the running m_nLines.
 * Add shifts a piece's numbers by the lines already counted. Describe writes the groups in the
 * order they first appeared.
 */
#include "LineTally.h"

#include <algorithm>

namespace {

CString SkipText(LINE_SKIP nWhy, int nDetail) {
    CString strText;
    switch (nWhy) {
        case LINE_FEW_TOKENS:
            // A token count of 0 is shown as a blank line.
            if (nDetail == 0) return "blank";
            strText.Format("%d of 9 tokens", nDetail);
            return strText;
        case LINE_MARKED:
            return "marked #";
        case LINE_FEW_FIELDS:
            strText.Format("%d of 8 fields", nDetail);
            return strText;
        case LINE_LONG_FIELD:
            strText.Format("field %d too long", nDetail);
            return strText;
        case LINE_LONG_DATE:
            return "date too long";
        case LINE_OUT_OF_RANGE:
            return "dated outside the range";
    }
    return "unknown";
}

}  // namespace

CLineTally::SKIP_GROUP* CLineTally::GroupOf(LINE_SKIP nWhy, int nDetail) {
    for (int i = 0; i < m_nGroups; ++i)
        if (m_groups[i].nWhy == nWhy && m_groups[i].nDetail == nDetail) return &m_groups[i];
    // With all kGroups taken, a new reason still counts in m_nLines and so in the skipped total,
    // but it gets no group.
    if (m_nGroups == kGroups) return nullptr;
    SKIP_GROUP& group = m_groups[m_nGroups++];
    group = SKIP_GROUP{nWhy, nDetail, 0, {}};
    return &group;
}

void CLineTally::CountSkip(LINE_SKIP nWhy, int nDetail) {
    ++m_nLines;
    SKIP_GROUP* pGroup = GroupOf(nWhy, nDetail);
    if (pGroup == nullptr) return;
    // Only the first kLinesShown lines of a group keep their numbers; nCount goes on counting all
    // of them.
    if (pGroup->nCount < kLinesShown) pGroup->nLine[pGroup->nCount] = m_nLines;
    ++pGroup->nCount;
}

void CLineTally::Add(const CLineTally& piece) {
    for (int i = 0; i < piece.m_nGroups; ++i) {
        const SKIP_GROUP& from = piece.m_groups[i];
        SKIP_GROUP* pGroup = GroupOf(from.nWhy, from.nDetail);
        if (pGroup == nullptr) continue;
        const std::uint64_t nShown = std::min<std::uint64_t>(from.nCount, kLinesShown);
        for (std::uint64_t k = 0; k < nShown && pGroup->nCount + k < kLinesShown; ++k)
            pGroup->nLine[pGroup->nCount + k] = m_nLines + from.nLine[k];
        pGroup->nCount += from.nCount;
    }
    // m_nLines rises only after the groups, so the offsets above are the lines before this piece.
    m_nLines += piece.m_nLines;
    m_nRecords += piece.m_nRecords;
}

CString CLineTally::Describe() const {
    CString strText;
    strText.Format("%llu %s read, %llu %s written", static_cast<unsigned long long>(m_nLines),
                   m_nLines == 1 ? "line" : "lines", static_cast<unsigned long long>(m_nRecords),
                   m_nRecords == 1 ? "record" : "records");
    // Without skipped lines the text ends after the two counts.
    if (GetSkipped() == 0) return strText;
    CString strPart;
    strPart.Format(", %llu %s skipped", static_cast<unsigned long long>(GetSkipped()),
                   GetSkipped() == 1 ? "line" : "lines");
    strText += strPart;
    for (int i = 0; i < m_nGroups; ++i) {
        const SKIP_GROUP& group = m_groups[i];
        // The first group follows a colon, the others a semicolon. "line" takes an s when the
        // group counts more than one.
        strPart.Format("%s %s: %llu (line%s", i == 0 ? ":" : ";",
                       static_cast<LPCSTR>(SkipText(group.nWhy, group.nDetail)),
                       static_cast<unsigned long long>(group.nCount), group.nCount > 1 ? "s" : "");
        strText += strPart;
        const std::uint64_t nShown = std::min<std::uint64_t>(group.nCount, kLinesShown);
        for (std::uint64_t k = 0; k < nShown; ++k) {
            strPart.Format("%s %llu", k == 0 ? "" : ",", static_cast<unsigned long long>(group.nLine[k]));
            strText += strPart;
        }
        // An ellipsis marks a group that counted more lines than it kept numbers for.
        strText += group.nCount > nShown ? ", ...)" : ")";
    }
    return strText;
}
