-- The ledger's invoice tables, for the embedded database (SQLite).
--
-- Exact numbers are DECIMAL(p,s) with p at most 15: SQLite keeps a decimal
-- number as an integer or a binary double, and a double holds every decimal of
-- up to 15 significant digits, so each value reads back with all its digits at
-- the declared scale. Running the script again leaves existing tables as they are.

-- Sales invoice headers, one row per invoice.
CREATE TABLE IF NOT EXISTS salebillvouch (
    SBVID         INTEGER NOT NULL PRIMARY KEY,  -- the invoice id
    cSBVCode      VARCHAR(30),                   -- invoice number; the tax-card number once issued
    cvouchtype    VARCHAR(2),                    -- invoice type: '26' special VAT invoice
    dDate         DATE,                          -- invoice date, 'YYYY-MM-DD'
    cCusCode      VARCHAR(20),                   -- the customer (Customer.cCusCode)
    cCusBank      VARCHAR(100),                  -- the customer's bank on this invoice
    cCusAccount   VARCHAR(60),                   -- the customer's account on this invoice
    cMemo         VARCHAR(255),                  -- notes
    cMaker        VARCHAR(20),                   -- who made the invoice
    cVerifier     VARCHAR(20),                   -- who checked it
    cinvalider    VARCHAR(20),                   -- who voided it in the ledger; empty or Null while valid
    cInfoTypeCode VARCHAR(10)                    -- tax-card invoice type code; empty or Null until issued
);

-- Customers.
CREATE TABLE IF NOT EXISTS Customer (
    cCusCode    VARCHAR(20) NOT NULL PRIMARY KEY,
    cCusName    VARCHAR(100),
    cCusRegCode VARCHAR(20),   -- tax registration code
    cCusAddress VARCHAR(255),
    cCusPhone   VARCHAR(100),
    cCusBank    VARCHAR(100),
    cCusAccount VARCHAR(60)
);

-- Sales invoice lines, many per invoice.
CREATE TABLE IF NOT EXISTS SaleBillVouchZW (
    AutoID        INTEGER NOT NULL PRIMARY KEY,  -- the line id
    SBVID         INTEGER NOT NULL,              -- the invoice (salebillvouch.SBVID)
    cInvCode      VARCHAR(20),                   -- goods code
    cInvName      VARCHAR(100),                  -- goods name
    cinvstd       VARCHAR(60),                   -- the goods' model and size
    cinvM_unit    VARCHAR(20),                   -- unit
    iquantity     DECIMAL(15,4),                 -- quantity
    iunitprice    DECIMAL(15,6),                 -- unit price without tax
    imoney        DECIMAL(15,2),                 -- amount without tax
    itaxunitprice DECIMAL(15,6),                 -- unit price with tax
    isum          DECIMAL(15,2),                 -- amount with tax
    itax          DECIMAL(15,2),                 -- tax amount
    iTaxRate      DECIMAL(7,4)                   -- tax rate, in percent
);
CREATE INDEX IF NOT EXISTS SaleBillVouchZW_SBVID ON SaleBillVouchZW (SBVID);

-- isnull(a, b) is not part of the database: the provider registers it on every connection.
