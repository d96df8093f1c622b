#pragma once
// The numbers callers pass to and read from the data-access objects: object
// states, cursor and lock types, command types, field types, schema rowsets.
// They are the values the program was written against, so code that passes
// a bare 3 or 131 means what it meant there.

namespace ado {

enum ObjectState : long { adStateClosed = 0, adStateOpen = 1 };

enum CursorLocation : long { adUseServer = 2, adUseClient = 3 };

enum CursorType : long {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockType : long {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

enum CommandType : long {
    adCmdUnspecified = -1,
    adCmdText = 1,
    adCmdTable = 2,
    adCmdStoredProc = 4,
    adCmdUnknown = 8,
    adCmdTableDirect = 512,
};

// Execute options that may be or-ed with a command type.
// adExecuteWholeWork is this layer's own: the statement belongs to a piece
// of work that any failure rolls back whole, so an engine that would undo a
// failed statement alone (PostgreSQL's savepoint around each one) need not;
// its failure may leave the transaction good only for the rollback.
// adExecuteDeferred, also this layer's own, is a whole-work statement whose
// outcome its caller may learn later: an engine that can sends it and
// returns while the server runs it, so that the caller prepares the next one
// meanwhile. Its failure is raised by the connection's next deferred
// statement or by Connection::FinishDeferred, which the caller calls where
// it would have handled the failure; any other use of the connection (a
// statement, a commit) first waits for it and raises its failure there, so
// none is lost. Its rows affected are not known (-1).
enum ExecuteOption : long { adExecuteNoRecords = 0x80, adExecuteWholeWork = 0x100000, adExecuteDeferred = 0x200000 };

enum EditMode : long { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };

enum Position : long { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

enum IsolationLevel : long {
    adXactUnspecified = -1,
    adXactChaos = 0x10,
    adXactReadUncommitted = 0x100,
    adXactBrowse = 0x100,
    adXactReadCommitted = 0x1000,
    adXactCursorStability = 0x1000,
    adXactRepeatableRead = 0x10000,
    adXactSerializable = 0x100000,
    adXactIsolated = 0x100000,
};

enum SchemaEnum : long { adSchemaColumns = 4, adSchemaTables = 20 };

enum ParameterDirection : long {
    adParamUnknown = 0,
    adParamInput = 1,
    adParamOutput = 2,
    adParamInputOutput = 3,
    adParamReturnValue = 4,
};

// Field and parameter types.
enum DataType : long {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adFileTime = 64,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adDBFileTime = 137,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

} // namespace ado
