// One member table per dual interface. A class declares each member of its
// interface once, in vtable order after the IDispatch slots:
//
//   inline constexpr DISPMEMBER kAccountMembers[] = {
//       DispMethod<&IAccount::Deposit>(1, u"Deposit", {DispInOut(u"amount"), DispRetval(VT_BOOL)}),
//       DispPropGet<&IAccount::get_Owner>(DISPID_VALUE, u"Owner"),
//       DispPropPut<&IAccount::put_Owner>(DISPID_VALUE, u"Owner"),
//   };
//   inline constexpr DISPINTERFACEINFO kAccount = DispInterface<IAccount>(u"IAccount", kAccountMembers);
//
// From that table come the interface's type information (dispatch ids, invoke
// kinds, parameter kinds and directions, flags, vtable slots), its part of the
// type library stored in the server (typelibdata.h), and the calls that
// IDispatch::Invoke makes (DispInvoke): each entry carries a small function,
// generated from the C++ signature, that unpacks prepared VARIANT arguments
// and calls the member through the vtable.
//
// Parameter kinds are read from the C++ signature: SHORT is VT_I2, LONG VT_I4,
// LONGLONG VT_I8, double VT_R8, BSTR VT_BSTR, DECIMAL VT_DECIMAL, VARIANT
// VT_VARIANT, a pointer to an interface derived from IDispatch VT_DISPATCH,
// IUnknown* VT_UNKNOWN, and a pointer to any of these the VT_BYREF form. Where
// one C++ type stands for several kinds, name the kind: VT_BOOL for SHORT
// (VARIANT_BOOL), VT_DATE for double, VT_ERROR for LONG.
#pragma once

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include <oleauto.h>

typedef HRESULT (*DISPMEMBERCALL)(void* pvInstance, VARIANTARG* args);

#define DISP_MAX_PARAMS 8
// In the vtable but not in the type library: no client can reach it by
// dispatch (a member flag of this layer, kept apart from FUNCFLAG_*).
#define DISPMEMBER_UNLISTED 0x8000

struct DISPPARAMINFO {
    LPCOLESTR name;  // may be null
    VARTYPE vt;      // VT_BYREF set for a pointer parameter
    USHORT wParamFlags;
};

struct DISPMEMBER {
    MEMBERID memid;
    LPCOLESTR name;
    INVOKEKIND invkind;
    WORD wFuncFlags;  // FUNCFLAG_* and DISPMEMBER_UNLISTED
    SHORT cParams;
    DISPPARAMINFO params[DISP_MAX_PARAMS];
    // Called with cParams prepared arguments in natural order: a by-value
    // parameter gets a VARIANT of exactly its kind (VT_VARIANT: any kind), a
    // by-reference or return parameter a VT_BYREF variant of exactly its kind.
    DISPMEMBERCALL pfnCall;
};

// An earlier identifier of an interface, listed in the type library as a hidden alias.
struct DISPALIASINFO {
    GUID iid;
    LPCOLESTR name;
};

struct DISPINTERFACEINFO {
    GUID iid;
    LPCOLESTR name;
    LPCOLESTR doc;
    WORD wTypeFlags;
    const DISPMEMBER* members;  // in vtable order after IDispatch
    UINT cMembers;
    const DISPALIASINFO* aliases;
    UINT cAliases;
};

struct COCLASSINFO {
    GUID clsid;
    LPCOLESTR name;
    LPCOLESTR doc;
    WORD wTypeFlags;
    const DISPINTERFACEINFO* defaultInterface;
};

struct TYPELIBINFO {
    GUID libid;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    LPCOLESTR name;
    LPCOLESTR doc;
    const DISPINTERFACEINFO* const* interfaces;
    UINT cInterfaces;
    const COCLASSINFO* coclasses;
    UINT cCoclasses;
};

// The vtable slot of the first member of a dual interface (after the three
// IUnknown and four IDispatch slots).
#define DISP_FIRST_MEMBER_SLOT 7

// Type information of one interface, made from its table. Its Invoke calls
// the members; it copies what it needs, so the table may go with its module.
STDAPI CreateDispTypeInfoFromTable(const DISPINTERFACEINFO* pinfo, ITypeInfo** pptinfo);

// --- parameters, as the table names them -------------------------------------
struct DispParamSpec {
    LPCOLESTR name = nullptr;
    USHORT flags = 0;
    VARTYPE vt = VT_EMPTY;  // VT_EMPTY: as the C++ type says
};
constexpr DispParamSpec DispIn(LPCOLESTR name, VARTYPE vt = VT_EMPTY) { return {name, PARAMFLAG_FIN, vt}; }
constexpr DispParamSpec DispOut(LPCOLESTR name, VARTYPE vt = VT_EMPTY) { return {name, PARAMFLAG_FOUT, vt}; }
constexpr DispParamSpec DispInOut(LPCOLESTR name, VARTYPE vt = VT_EMPTY) {
    return {name, PARAMFLAG_FIN | PARAMFLAG_FOUT, vt};
}
// Optional; a VARIANT parameter left out receives VT_ERROR DISP_E_PARAMNOTFOUND.
constexpr DispParamSpec DispOptional(LPCOLESTR name, VARTYPE vt = VT_EMPTY) {
    return {name, PARAMFLAG_FIN | PARAMFLAG_FOPT, vt};
}
constexpr DispParamSpec DispRetval(VARTYPE vt = VT_EMPTY) {
    return {nullptr, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL, vt};
}

namespace corvane::ole::dispatch {

template <class T>
struct MemberTraits;
template <class C, class... A>
struct MemberTraits<HRESULT (STDMETHODCALLTYPE C::*)(A...)> {
    using Class = C;
    using Args = std::tuple<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};

template <class P>
inline constexpr bool kIsInterfacePointer = std::is_pointer_v<P>&& std::is_class_v<std::remove_pointer_t<P>>&&
    std::is_base_of_v<IUnknown, std::remove_pointer_t<P>>;

// The variant kind of a C++ parameter type, VT_EMPTY when it has none.
template <class T>
consteval VARTYPE KindOf() {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, SHORT>)
        return VT_I2;
    else if constexpr (std::is_same_v<U, LONG>)
        return VT_I4;
    else if constexpr (std::is_same_v<U, LONGLONG>)
        return VT_I8;
    else if constexpr (std::is_same_v<U, double>)
        return VT_R8;
    else if constexpr (std::is_same_v<U, BSTR>)
        return VT_BSTR;
    else if constexpr (std::is_same_v<U, DECIMAL>)
        return VT_DECIMAL;
    else if constexpr (std::is_same_v<U, VARIANT>)
        return VT_VARIANT;
    else if constexpr (std::is_same_v<U, IUnknown*>)
        return VT_UNKNOWN;
    else if constexpr (kIsInterfacePointer<U>) {
        if constexpr (std::is_base_of_v<IDispatch, std::remove_pointer_t<U>>)
            return VT_DISPATCH;
        else
            return VT_UNKNOWN;
    } else if constexpr (std::is_pointer_v<U>) {
        constexpr VARTYPE pointee = KindOf<std::remove_pointer_t<U>>();
        if constexpr (pointee == VT_EMPTY || (pointee & VT_BYREF))
            return VT_EMPTY;
        else
            return static_cast<VARTYPE>(pointee | VT_BYREF);
    } else {
        return VT_EMPTY;
    }
}

// Kinds that share one C++ type.
constexpr bool SameStorage(VARTYPE declared, VARTYPE named) {
    if (declared == named) return true;
    if (declared == VT_I2) return named == VT_BOOL;
    if (declared == VT_I4) return named == VT_ERROR;
    if (declared == VT_R8) return named == VT_DATE;
    return false;
}

template <class... A>
constexpr void DescribeParams(DISPMEMBER& m, std::initializer_list<DispParamSpec> specs) {
    constexpr VARTYPE kinds[] = {KindOf<A>()..., VT_EMPTY};
    constexpr std::size_t n = sizeof...(A);
    if (n > DISP_MAX_PARAMS) throw "a member has more than DISP_MAX_PARAMS parameters";
    if (specs.size() != 0 && specs.size() != n) throw "name every parameter of the member or none";
    m.cParams = static_cast<SHORT>(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (kinds[i] == VT_EMPTY) throw "a parameter's C++ type has no automation kind";
        const bool byref = (kinds[i] & VT_BYREF) != 0;
        DispParamSpec spec{};
        if (specs.size() != 0) {
            spec = specs.begin()[i];
        } else if (m.invkind == INVOKE_PROPERTYGET && i + 1 == n) {
            spec = DispRetval();
        } else {
            spec.flags = byref ? (PARAMFLAG_FIN | PARAMFLAG_FOUT) : PARAMFLAG_FIN;
        }
        VARTYPE base = static_cast<VARTYPE>(kinds[i] & ~VT_BYREF);
        VARTYPE named = static_cast<VARTYPE>(spec.vt & ~VT_BYREF);
        if (spec.vt != VT_EMPTY && !SameStorage(base, named))
            throw "the kind named does not fit the C++ type";
        if ((spec.flags & (PARAMFLAG_FOUT | PARAMFLAG_FRETVAL)) && !byref)
            throw "an out or return parameter is a pointer";
        if ((spec.flags & PARAMFLAG_FRETVAL) && i + 1 != n) throw "the return parameter comes last";
        m.params[i].name = spec.name;
        m.params[i].wParamFlags = spec.flags;
        m.params[i].vt = static_cast<VARTYPE>((spec.vt != VT_EMPTY ? named : base) | (byref ? VT_BYREF : 0));
    }
}

// --- unpacking prepared arguments into C++ values -------------------------------
inline HRESULT QueryArg(IUnknown* from, const IID& iid, void** out) {
    *out = nullptr;
    if (!from) return S_OK;
    return SUCCEEDED(from->QueryInterface(iid, out)) ? S_OK : DISP_E_TYPEMISMATCH;
}

template <class A>
class Arg {  // by value: a number, BSTR, DECIMAL or VARIANT
public:
    HRESULT Load(VARIANTARG& v) {
        using U = std::remove_cv_t<A>;
        if constexpr (std::is_same_v<U, SHORT>)
            value_ = v.iVal;
        else if constexpr (std::is_same_v<U, LONG>)
            value_ = v.lVal;
        else if constexpr (std::is_same_v<U, LONGLONG>)
            value_ = v.llVal;
        else if constexpr (std::is_same_v<U, double>)
            value_ = v.dblVal;
        else if constexpr (std::is_same_v<U, BSTR>)
            value_ = v.bstrVal;
        else if constexpr (std::is_same_v<U, DECIMAL>)
            value_ = v.decVal;
        else if constexpr (std::is_same_v<U, VARIANT>)
            value_ = v;
        else
            static_assert(std::is_same_v<U, void>, "no automation kind for this parameter type");
        return S_OK;
    }
    A Get() { return value_; }
    void Commit(VARIANTARG&) {}

private:
    std::remove_cv_t<A> value_{};
};

template <class I>
requires std::is_base_of_v<IUnknown, I>
class Arg<I*> {  // an interface by value: asked for I unless it is IDispatch or IUnknown
public:
    ~Arg() {
        if (owned_ && value_) value_->Release();
    }
    HRESULT Load(VARIANTARG& v) {
        if constexpr (std::is_same_v<I, IUnknown> || std::is_same_v<I, IDispatch>) {
            value_ = reinterpret_cast<I*>(v.punkVal);
            return S_OK;
        } else {
            owned_ = true;
            return QueryArg(v.punkVal, __uuidof(I), reinterpret_cast<void**>(&value_));
        }
    }
    I* Get() { return value_; }
    void Commit(VARIANTARG&) {}

private:
    I* value_ = nullptr;
    bool owned_ = false;
};

template <class P>
requires(
    !kIsInterfacePointer<P*>) class Arg<P*> {  // by reference: points into the prepared variant's storage
public:
    HRESULT Load(VARIANTARG& v) {
        if constexpr (kIsInterfacePointer<std::remove_cv_t<P>>) {
            using I = std::remove_pointer_t<std::remove_cv_t<P>>;
            if constexpr (std::is_same_v<I, IUnknown> || std::is_same_v<I, IDispatch>) {
                pointer_ = static_cast<P*>(v.byref);
            } else {
                // The caller's slot holds an IDispatch or IUnknown; the member gets
                // the interface it declares, and what it leaves is stored back.
                slot_ = static_cast<IUnknown**>(v.byref);
                HRESULT hr = QueryArg(*slot_, __uuidof(I), reinterpret_cast<void**>(&asked_));
                if (FAILED(hr)) return hr;
                pointer_ = &asked_;
            }
        } else {
            pointer_ = static_cast<P*>(v.byref);
        }
        return S_OK;
    }
    P* Get() { return pointer_; }
    void Commit(VARIANTARG&) {
        if constexpr (kIsInterfacePointer<std::remove_cv_t<P>>) {
            if (slot_) {
                if (*slot_) (*slot_)->Release();
                *slot_ = asked_;
                asked_ = nullptr;
            }
        }
    }
    ~Arg() {
        if constexpr (kIsInterfacePointer<std::remove_cv_t<P>>) {
            if (asked_) asked_->Release();
        }
    }

private:
    P* pointer_ = nullptr;
    IUnknown** slot_ = nullptr;
    std::remove_cv_t<P> asked_{};
};

// Turns an exception escaping a member into its HRESULT; nothing crosses the
// interface as an exception.
CORVANE_DLLEXPORT HRESULT WINAPI HResultFromCurrentException() noexcept;

template <auto Method>
HRESULT Call(void* pvInstance, VARIANTARG* args) {
    using Traits = MemberTraits<decltype(Method)>;
    return [&]<std::size_t... I>(std::index_sequence<I...>)->HRESULT {
        try {
            std::tuple<Arg<std::tuple_element_t<I, typename Traits::Args>>...> held;
            HRESULT hr = S_OK;
            ((hr = SUCCEEDED(hr) ? std::get<I>(held).Load(args[I]) : hr), ...);
            if (FAILED(hr)) return hr;
            auto* object = static_cast<typename Traits::Class*>(pvInstance);
            hr = (object->*Method)(std::get<I>(held).Get()...);
            if (SUCCEEDED(hr)) (std::get<I>(held).Commit(args[I]), ...);
            return hr;
        } catch (...) {
            return HResultFromCurrentException();
        }
    }
    (std::make_index_sequence<Traits::arity>{});
}

template <auto Method>
consteval DISPMEMBER Member(MEMBERID memid, LPCOLESTR name, INVOKEKIND kind,
                            std::initializer_list<DispParamSpec> params, WORD flags) {
    using Traits = MemberTraits<decltype(Method)>;
    DISPMEMBER m{};
    m.memid = memid;
    m.name = name;
    m.invkind = kind;
    m.wFuncFlags = flags;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        DescribeParams<std::tuple_element_t<I, typename Traits::Args>...>(m, params);
    }
    (std::make_index_sequence<Traits::arity>{});
    if (kind == INVOKE_PROPERTYGET &&
        (m.cParams == 0 || !(m.params[m.cParams - 1].wParamFlags & PARAMFLAG_FRETVAL)))
        throw "a property get ends with its return parameter";
    if ((kind == INVOKE_PROPERTYPUT || kind == INVOKE_PROPERTYPUTREF) && m.cParams == 0)
        throw "a property put takes the value";
    m.pfnCall = &Call<Method>;
    return m;
}

}  // namespace corvane::ole::dispatch

// --- table entries ---------------------------------------------------------
// Method is a pointer to the interface's pure virtual member, e.g.
// &IAccount::Deposit. flags: FUNCFLAG_FHIDDEN, DISPMEMBER_UNLISTED, ...
template <auto Method>
consteval DISPMEMBER DispMethod(MEMBERID memid, LPCOLESTR name,
                                std::initializer_list<DispParamSpec> params = {}, WORD flags = 0) {
    return corvane::ole::dispatch::Member<Method>(memid, name, INVOKE_FUNC, params, flags);
}
template <auto Method>
consteval DISPMEMBER DispPropGet(MEMBERID memid, LPCOLESTR name,
                                 std::initializer_list<DispParamSpec> params = {}, WORD flags = 0) {
    return corvane::ole::dispatch::Member<Method>(memid, name, INVOKE_PROPERTYGET, params, flags);
}
template <auto Method>
consteval DISPMEMBER DispPropPut(MEMBERID memid, LPCOLESTR name,
                                 std::initializer_list<DispParamSpec> params = {}, WORD flags = 0) {
    return corvane::ole::dispatch::Member<Method>(memid, name, INVOKE_PROPERTYPUT, params, flags);
}
template <auto Method>
consteval DISPMEMBER DispPropPutRef(MEMBERID memid, LPCOLESTR name,
                                    std::initializer_list<DispParamSpec> params = {}, WORD flags = 0) {
    return corvane::ole::dispatch::Member<Method>(memid, name, INVOKE_PROPERTYPUTREF, params, flags);
}

// The description of Interface (its identifier from __uuidof) with its member
// table and, optionally, the earlier identifiers it answers to.
template <class Interface, std::size_t N>
consteval DISPINTERFACEINFO DispInterface(LPCOLESTR name, const DISPMEMBER (&members)[N],
                                          LPCOLESTR doc = nullptr,
                                          WORD typeFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION |
                                                           TYPEFLAG_FDISPATCHABLE) {
    return {__uuidof(Interface), name, doc, typeFlags, members, static_cast<UINT>(N), nullptr, 0};
}
template <class Interface, std::size_t N, std::size_t A>
consteval DISPINTERFACEINFO DispInterface(LPCOLESTR name, const DISPMEMBER (&members)[N],
                                          const DISPALIASINFO (&aliases)[A], LPCOLESTR doc = nullptr,
                                          WORD typeFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION |
                                                           TYPEFLAG_FDISPATCHABLE) {
    return {__uuidof(Interface), name, doc, typeFlags, members, static_cast<UINT>(N), aliases,
            static_cast<UINT>(A)};
}
