// The numbers of ActiveX Data Objects: cursor, lock and command kinds, object
// states, field types, and the error numbers ADO raises itself (as HRESULTs
// of the control facility, 0x800A0000 plus the number).
#pragma once

#include "wtypes.h"

enum CursorTypeEnum : LONG {
    adOpenUnspecified = -1,  // forward-only
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,   // served as static
    adOpenDynamic = 2,  // served as static
    adOpenStatic = 3,
};

enum LockTypeEnum : LONG {
    adLockUnspecified = -1,  // read-only
    adLockReadOnly = 1,
    adLockPessimistic = 2,      // served as read-only: recordsets here are never updated
    adLockOptimistic = 3,       // served as read-only
    adLockBatchOptimistic = 4,  // served as read-only
};

enum CursorLocationEnum : LONG {
    adUseNone = 1,
    adUseServer = 2,  // the default
    adUseClient = 3,  // always a static cursor
};

enum ObjectStateEnum : LONG {
    adStateClosed = 0,
    adStateOpen = 1,
};

// How a command text is to be read; only text is understood.
enum CommandTypeEnum : LONG {
    adCmdUnspecified = -1,
    adCmdText = 1,
    adCmdTable = 2,
    adCmdStoredProc = 4,
    adCmdUnknown = 8,
};

// Flags that may be added to the command type of Connection.Execute.
enum ExecuteOptionEnum : LONG {
    adExecuteNoRecords = 0x80,  // Execute hands back no recordset
};

// adCmdText | adExecuteNoRecords: the options of Execute, as a LONG.
constexpr LONG operator|(CommandTypeEnum kind, ExecuteOptionEnum option) {
    return static_cast<LONG>(kind) | static_cast<LONG>(option);
}
constexpr LONG operator|(ExecuteOptionEnum option, CommandTypeEnum kind) { return kind | option; }

enum ConnectOptionEnum : LONG {
    adConnectUnspecified = -1,
};

// Field.Type.
enum DataTypeEnum : LONG {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,  // 32-bit integer columns: values VT_I4
    adDouble = 5,   // binary floating point: VT_R8
    adBSTR = 8,
    adBoolean = 11,  // VT_BOOL
    adDecimal = 14,
    adBigInt = 20,    // 64-bit integer columns: VT_I4 where the value fits, else VT_I8
    adNumeric = 131,  // exact numbers: VT_DECIMAL
    adDBDate = 133,
    adDBTimeStamp = 135,  // dates and times: VT_DATE
    adVarWChar = 202,     // text: VT_BSTR
};

// Errors raised by ADO itself; failures the database reports are E_FAIL with
// the database's own message as description.
enum ErrorValueEnum : LONG {
    adErrInvalidArgument = 3001,
    adErrNoCurrentRecord = 3021,
    adErrFeatureNotAvailable = 3251,
    adErrItemNotFound = 3265,
    adErrObjectClosed = 3704,
    adErrObjectOpen = 3705,
    adErrInvalidConnection = 3709,
};

// Transactions, as the platform's providers report their misuse.
#define XACT_E_NOTRANSACTION _HRESULT_TYPEDEF_(0x8004D00EL)  // commit or roll back without a transaction
#define XACT_E_XTIONEXISTS _HRESULT_TYPEDEF_(0x8004D013L)    // begin while one is running
