// OLE Automation's functions: BSTR, VARIANT and its conversions, the
// per-thread error object, the standard Invoke driven by type information,
// and type libraries.
#pragma once

#include "oaidl.h"

// --- BSTR ---------------------------------------------------------------
// A new BSTR holding psz up to its NUL; nullptr for a null psz or no memory.
WINOLEAUTAPI_(BSTR) SysAllocString(const OLECHAR* psz);
// A new BSTR of ui characters copied from strIn (NULs included), or of ui
// zero characters when strIn is null.
WINOLEAUTAPI_(BSTR) SysAllocStringLen(const OLECHAR* strIn, UINT ui);
// A new BSTR holding len bytes of psz (or len zero bytes).
WINOLEAUTAPI_(BSTR) SysAllocStringByteLen(LPCSTR psz, UINT len);
// Replaces *pbstr by a copy of psz; FALSE (and *pbstr kept) when out of memory.
WINOLEAUTAPI_(INT) SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
WINOLEAUTAPI_(INT) SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
WINOLEAUTAPI_(void) SysFreeString(BSTR bstrString);
// Length in characters / bytes; 0 for a null BSTR.
WINOLEAUTAPI_(UINT) SysStringLen(BSTR pbstr);
WINOLEAUTAPI_(UINT) SysStringByteLen(BSTR bstr);

// --- VARIANT ------------------------------------------------------------
WINOLEAUTAPI_(void) VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (BSTR, reference) and leaves it VT_EMPTY.
WINOLEAUTAPI VariantClear(VARIANTARG* pvarg);
// A deep copy: BSTRs are copied, references added; by-reference variants are
// copied as references.
WINOLEAUTAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// As VariantCopy, but a by-reference source is copied as the value it points at.
WINOLEAUTAPI VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);

// Flags of VariantChangeType.
#define VARIANT_NOVALUEPROP 0x01  // do not read an object's default member
#define VARIANT_ALPHABOOL 0x02    // Booleans as "True"/"False" instead of "-1"/"0"
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

// Converts pvarSrc to the kind vt into pvargDest (which may be pvarSrc). The
// conversions do not depend on the process locale: numbers are written and
// read with "." and no grouping, dates as "YYYY-MM-DD[ HH:MM:SS]". An object
// (VT_DISPATCH) is converted through its default member (DISPID_VALUE). VT_NULL
// converts to nothing but VT_NULL and VT_EMPTY: DISP_E_TYPEMISMATCH. A value
// out of the target's range answers DISP_E_OVERFLOW; text that is not a number
// answers DISP_E_TYPEMISMATCH. On failure pvargDest is left unchanged.
WINOLEAUTAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
WINOLEAUTAPI VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags,
                                 VARTYPE vt);

// --- DECIMAL ------------------------------------------------------------
// Exact text: "[-]digits[.digits]" (also "+", surrounding blanks, and an
// exponent "E[+-]n"); more than 29 significant digits round half to even, as
// does a scale beyond 28. Too large: DISP_E_OVERFLOW; not a number:
// DISP_E_TYPEMISMATCH.
WINOLEAUTAPI VarDecFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DECIMAL* pdecOut);
// "[-]digits[.digits]", without trailing zeros after the point (as the
// platform writes a Decimal: scale 2 "12.50" reads "12.5"; "0" for zero).
WINOLEAUTAPI VarBstrFromDec(const DECIMAL* pdecIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);
WINOLEAUTAPI VarDecFromI4(LONG lIn, DECIMAL* pdecOut);
WINOLEAUTAPI VarDecFromI8(LONGLONG i64In, DECIMAL* pdecOut);
// The double's 15 significant digits, as the platform keeps them.
WINOLEAUTAPI VarDecFromR8(double dblIn, DECIMAL* pdecOut);
WINOLEAUTAPI VarR8FromDec(const DECIMAL* pdecIn, double* pdblOut);
// Rounded half to even; DISP_E_OVERFLOW outside the 32-bit range.
WINOLEAUTAPI VarI4FromDec(const DECIMAL* pdecIn, LONG* plOut);
// VARCMP_LT, VARCMP_EQ or VARCMP_GT as left is less than, equal to or greater
// than right.
#define VARCMP_LT 0
#define VARCMP_EQ 1
#define VARCMP_GT 2
#define VARCMP_NULL 3
WINOLEAUTAPI VarDecCmp(const DECIMAL* pdecLeft, const DECIMAL* pdecRight);

// --- dates --------------------------------------------------------------
// "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" or "YYYY-MM-DDTHH:MM[:SS]" (years 100 to 9999).
WINOLEAUTAPI VarDateFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DATE* pdateOut);
// "YYYY-MM-DD" for a whole day, "YYYY-MM-DD HH:MM:SS" otherwise.
WINOLEAUTAPI VarBstrFromDate(DATE dateIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut);

// --- the error object of the calling thread ------------------------------
WINOLEAUTAPI SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
// Hands over the thread's error object (S_OK) and clears it, or answers S_FALSE
// with *pperrinfo null when there is none.
WINOLEAUTAPI GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
WINOLEAUTAPI CreateErrorInfo(ICreateErrorInfo** pperrinfo);

// --- the standard dispatch ------------------------------------------------
// IDispatch::GetIDsOfNames and IDispatch::Invoke of an object that keeps its
// members in ptinfo (a member table's, <corvane/dispmember.h>): names are matched without regard to case.
WINOLEAUTAPI DispGetIDsOfNames(ITypeInfo* ptinfo, OLECHAR** rgszNames, UINT cNames, DISPID* rgdispid);
WINOLEAUTAPI DispInvoke(void* _this, ITypeInfo* ptinfo, DISPID dispidMember, WORD wFlags, DISPPARAMS* pparams,
                        VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr);

// --- type libraries ----------------------------------------------------------
// Reads the type library stored in the module szFile as its resource TYPELIB 1
// without loading the module (a file holding only a type library is read too).
WINOLEAUTAPI LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
// The registered library libID of version wVerMajor.wVerMinor, by its path.
WINOLEAUTAPI LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid, ITypeLib** pptlib);
// Writes TypeLib\{libid}\major.minor (name, FLAGS, HELPDIR, 0\win32 = path)
// and Interface\{iid} for every interface and interface alias of the library.
WINOLEAUTAPI RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
// Removes what RegisterTypeLib wrote for that library version.
WINOLEAUTAPI UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind);
