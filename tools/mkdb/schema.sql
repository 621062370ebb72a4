-- Tables, indexes and views of a new delivery database file.
--
-- Choices made here where the program leaves them open:
--
-- * Types. autonumber = INTEGER PRIMARY KEY AUTOINCREMENT; long/short = INTEGER;
--   text(n) = TEXT(n) COLLATE NOCASE; char(n) = CHAR(n) COLLATE NOCASE;
--   yes/no = BOOLEAN NOT NULL DEFAULT 0; date/time = DATETIME holding the text
--   "yyyy-MM-dd HH:mm:ss"; decimal(p,s) = DECIMAL(p,s); currency = CURRENCY;
--   double = DOUBLE; memo = TEXT COLLATE NOCASE; blob = BLOB. The data layer reads
--   these declared types, so every column spells one of them exactly.
-- * Widths. Texts given without a width are TEXT(50), except where the content is
--   known to be longer: tuser.fPWD TEXT(128) (it holds a salted password hash, never
--   the password) and trefcode.high_value TEXT(200) (a web address). Amounts given
--   without a type are DECIMAL(18,2) and unit prices DECIMAL(10,2), the types of
--   the note lines.
-- * Row keys that the program finds rows by and never assigns (trefcode.id,
--   tuser.fid, tuseraction.fid, tproduct_customprice.id, print_yjdtemp.id,
--   tCompanyInfo.id, TMENUOBJECT.ID, tStorage.fId, temployee.fID, tseller.fID) are
--   INTEGER PRIMARY KEY, so an insert that leaves them empty gets a fresh number;
--   tsyslog.ID1 also has AUTOINCREMENT because the log is shown in its order and a
--   cleared log must not reuse numbers. Keys the program assigns itself
--   (tbilltype.fID, tPayCustomer.fID, tsellout.fID) are plain columns with an
--   index, except tbilltype.fID, whose two rows are fixed.
-- * tProduct columns that two windows declare differently: fbarcode and fmodel
--   TEXT(50); fxs, Fstock, fmoney DECIMAL(18,2); fPrePrice DECIMAL(10,4) (it is
--   copied into the line's cost price of that type); fRetailPrice DECIMAL(10,2)
--   (it becomes a line's unit price of that type).
-- * Views that join two sources name every column of both. A column that both
--   hold appears qualified: in view_cpfh_mx "tSellOut.id", "tSellOut.fID",
--   "tSellOut.fddh", "tSellOutSub.id", "tSellOutSub.fID", "tSellOutSub.fddh"; in
--   view_djll_fx "tSellOut.fID" and "View_djcpfx.fid". The bare fID is offered too,
--   as the note's id (header and lines share it through the join). Bare id and
--   fddh are not offered by view_cpfh_mx, because header and line values differ
--   and a reader must say which one it means.
--   Qualified names are column names containing a dot: SQL quotes them
--   ("tSellOutSub.fddh"); names compare without regard to case, so
--   "tsellout.fid" reaches "tSellOut.fID".
-- * view_cpfh_mx: every note line joined with its header (lines without a header
--   are left out). view_skmx: every receipt, with the customer's name when the
--   customer still exists (LEFT JOIN). View_djcpfx: per note, fsl = sum of the
--   quantities, fcost = sum of quantity x cost price fPrePrice (lines without a
--   cost price add nothing; a note without any has no cost), fje = sum of the line
--   amounts. view_djll_fx: every note with those sums, empty for a note without
--   lines; the sums are worked out per note through the line index instead of
--   joining the whole summary, so a period query reads only the notes it selects.
-- * view_cpinfo, view_cpname and view_cpgg draw their distinct values from the
--   product master tProduct (the lists the operator picks from, also for products
--   no note has used yet); view_units from the units tUnits and the units the
--   products use. VIEW_SHCH lists the vehicles of the reference list "送货车号".
--   vCustomer and vProduct are all customers and products. vSOWorking answers no
--   rows (the program keeps no sales orders); vStorageManager lists the employees.
-- * Indexes serve the program's lookups: notes by fID, fDate, fNO and customer,
--   lines by fID, receipts by fID, fCustomerID and fDate, master data by fCode,
--   lists by domain_no, grants by fuserid. Text keys are compared trimmed and
--   without letter case: a function drops the column's collation, so each such
--   comparison names NOCASE again (rtrim(col) = :x COLLATE NOCASE), which a plain
--   index cannot serve. The look-ups that need an index fold both sides instead,
--   lower(rtrim(col)) = lower(:x) (the engine's lower() folds ASCII letters only,
--   as NOCASE does), and the index holds the same expression: the engine does not
--   match an expression index declared with a collation. A customer's name is
--   trimmed at both ends wherever his notes or receipts are summed (a name typed
--   with a leading blank is the customer's). The customer name of the notes, the
--   most frequent such lookup, has an index on lower(trim(fkhmc)) and the date (a
--   statement is one customer's notes of a period), and one with the note ids for
--   all his notes (the balance of a saved note); the customers one on
--   lower(trim(fName)). The save of a note looks up each line's product and
--   the customer's price of it: their indexes hold the whole key folded the same
--   way (fName, fSpec, fColor and the unit; the price's customer name
--   before them), since a name alone can stand for dozens of products. Report
--   periods are index ranges on the dates (fDate >= :from AND fDate <
--   :dayAfterTo); views join lines to notes through the lines' fID.
-- * Aggregated view columns (fsl, fcost, fje) carry no declared type: the engine
--   gives none to a sum. Every other view column is a direct column reference and
--   keeps the declared type of its base column.
-- * Views use CASE, never iif: iif exists only on the program's own connections.
-- * The expected rows (counters, company row, lists, function tree, first
--   operator and his grants) are written by Schema.cpp, the demo data by Demo.cpp.

-- Documents --------------------------------------------------------------------

CREATE TABLE tsellout (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    fID             INTEGER,
    fSOID           INTEGER,
    fCustomerID     INTEGER,
    fNO             TEXT(20) COLLATE NOCASE,
    fHandWorkNO     TEXT(20) COLLATE NOCASE,
    fPaySum         DECIMAL(12,2),
    fRemain         DECIMAL(12,2),
    fOutType        CHAR(1) COLLATE NOCASE,
    fOutDepot       INTEGER,
    fSellDep        INTEGER,
    fDate           DATETIME,
    fSubmitFlag     BOOLEAN NOT NULL DEFAULT 0,
    fSubmitDate     DATETIME,
    fSubmitUser     TEXT(20) COLLATE NOCASE,
    fCancelFlag     BOOLEAN NOT NULL DEFAULT 0,
    fCancelDate     DATETIME,
    fCancelUser     TEXT(20) COLLATE NOCASE,
    fCancelNO       TEXT(20) COLLATE NOCASE,
    fBeCancel       BOOLEAN NOT NULL DEFAULT 0,
    fMaker          TEXT(20) COLLATE NOCASE,
    fShipper        TEXT(20) COLLATE NOCASE,
    fkhbh           TEXT(50) COLLATE NOCASE,
    fkhmc           TEXT(50) COLLATE NOCASE,
    flxr            TEXT(50) COLLATE NOCASE,
    flxdh           TEXT(50) COLLATE NOCASE,
    flxdz           TEXT(250) COLLATE NOCASE,
    ffax            TEXT(50) COLLATE NOCASE,
    fseller         TEXT(50) COLLATE NOCASE,
    fsellercode     TEXT(50) COLLATE NOCASE,
    fShch           TEXT(50) COLLATE NOCASE,
    fwlgs           TEXT(50) COLLATE NOCASE,
    fwldh           TEXT(50) COLLATE NOCASE,
    fwlfy           DOUBLE,
    fRemarks        TEXT(100) COLLATE NOCASE,
    fddh            TEXT(50) COLLATE NOCASE,
    fisprint        BOOLEAN NOT NULL DEFAULT 0,
    fisback         BOOLEAN NOT NULL DEFAULT 0,
    Fstate          TEXT(50) COLLATE NOCASE,
    FcostMoney      DOUBLE,
    FfreightMoney   DOUBLE,
    FdiscountRate   DOUBLE,
    FdiscountMoney  DOUBLE,
    Ftaxmoney       DOUBLE,
    famountmoney    DOUBLE,
    Fcurrentmoney   DOUBLE,
    fbalancemoney   DOUBLE,
    fpaymode        TEXT(50) COLLATE NOCASE,
    Fsendtype       TEXT(50) COLLATE NOCASE,
    fhkqx           TEXT(50) COLLATE NOCASE,
    fxslb           TEXT(50) COLLATE NOCASE,
    flock           BOOLEAN NOT NULL DEFAULT 0,
    fzt1            TEXT(50) COLLATE NOCASE,
    fzt2            TEXT(50) COLLATE NOCASE,
    fzt3            TEXT(50) COLLATE NOCASE,
    fzt4            TEXT(50) COLLATE NOCASE,
    fzt5            TEXT(50) COLLATE NOCASE,
    FCHECK1         BOOLEAN NOT NULL DEFAULT 0,
    fpostingflag    BOOLEAN NOT NULL DEFAULT 0,
    fpostingdate    DATETIME,
    fpostinguser    TEXT(50) COLLATE NOCASE,
    fSignUser       TEXT(50) COLLATE NOCASE
);
-- The receivables walk every note in fID order with these columns: the index covers them.
CREATE INDEX ix_tsellout_fID ON tsellout (fID, fCancelFlag, fDate, fkhmc);
CREATE INDEX ix_tsellout_fDate ON tsellout (fDate);
CREATE INDEX ix_tsellout_fNO ON tsellout (fNO);
CREATE INDEX ix_tsellout_fkhbh ON tsellout (fkhbh);
-- A customer's notes with their ids by lower(trim(fkhmc)) = lower(:name), read without the
-- notes themselves (the balance snapshot of a save sums their lines): the name as stored
-- is in the index too, since the engine reads a column of an indexed expression from the
-- table.
CREATE INDEX ix_tsellout_trim_fkhmc_fID ON tsellout (lower(trim(fkhmc)), fID, fkhmc);
-- Balances and statements find a customer's notes by lower(trim(fkhmc)) = lower(:name), most
-- often within a date range.
CREATE INDEX ix_tsellout_trim_fkhmc ON tsellout (lower(trim(fkhmc)), fDate);

CREATE TABLE tselloutsub (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    fID             INTEGER,
    fResID          INTEGER,
    fcode           TEXT(50) COLLATE NOCASE,
    FNAME           TEXT(50) COLLATE NOCASE,
    FSPEC           TEXT(50) COLLATE NOCASE,
    FCOLOR          TEXT(50) COLLATE NOCASE,
    FUNITS          TEXT(50) COLLATE NOCASE,
    fQty            DECIMAL(10,2),
    fUnitPrice      DECIMAL(10,2),
    fMoney          DECIMAL(18,2),
    fddh            TEXT(50) COLLATE NOCASE,
    fnotes          TEXT(200) COLLATE NOCASE,
    fPrePrice       DECIMAL(10,4),
    fSOQty          DECIMAL(10,2)
);
-- Covers the lines' amounts per note, which the receivables sum for every note.
CREATE INDEX ix_tselloutsub_fID ON tselloutsub (fID, fMoney);
CREATE INDEX ix_tselloutsub_fResID ON tselloutsub (fResID);

CREATE TABLE tPayCustomer (
    fID             INTEGER,
    fNO             TEXT(50) COLLATE NOCASE,
    fPayType        CHAR(1) COLLATE NOCASE,
    fDate           DATETIME,
    fSubmitFlag     BOOLEAN NOT NULL DEFAULT 0,
    fSubmitDate     DATETIME,
    fSubmitUser     TEXT(20) COLLATE NOCASE,
    fCustomerID     INTEGER,
    fMustPaySum     DECIMAL(12,2),
    fCanUseRemain   DECIMAL(12,2),
    fPayMode        TEXT(50) COLLATE NOCASE,
    fPaySource      TEXT(50) COLLATE NOCASE,
    fPaySum         DECIMAL(12,2),
    fUseRemain      BOOLEAN NOT NULL DEFAULT 0,
    fRemain         DECIMAL(12,2),
    fCashier        TEXT(50) COLLATE NOCASE,
    fMaker          TEXT(50) COLLATE NOCASE,
    fRemarks        TEXT(200) COLLATE NOCASE,
    Fsellercode     TEXT(50) COLLATE NOCASE,
    Fseller         TEXT(50) COLLATE NOCASE,
    fSum            DOUBLE
);
CREATE INDEX ix_tPayCustomer_fID ON tPayCustomer (fID);
CREATE INDEX ix_tPayCustomer_fCustomerID ON tPayCustomer (fCustomerID);
CREATE INDEX ix_tPayCustomer_fDate ON tPayCustomer (fDate);
CREATE INDEX ix_tPayCustomer_fNO ON tPayCustomer (fNO);

CREATE TABLE tAccountC (
    fCustomerID     INTEGER,
    fPaySum         DECIMAL(18,2),
    fRemain         DECIMAL(18,2),
    fkpremain       DECIMAL(18,2)
);
CREATE INDEX ix_tAccountC_fCustomerID ON tAccountC (fCustomerID);

-- Master data ------------------------------------------------------------------

CREATE TABLE tCustomer (
    fID             INTEGER PRIMARY KEY AUTOINCREMENT,
    fCode           TEXT(50) COLLATE NOCASE,
    fName           TEXT(50) COLLATE NOCASE,
    fFullName       TEXT(200) COLLATE NOCASE,
    fAreaID         INTEGER,
    fAreaCode       TEXT(50) COLLATE NOCASE,
    fTypeID         INTEGER,
    fAddress        TEXT(50) COLLATE NOCASE,
    fPostCode       TEXT(50) COLLATE NOCASE,
    fTel            TEXT(50) COLLATE NOCASE,
    fFax            TEXT(50) COLLATE NOCASE,
    fRelation       TEXT(50) COLLATE NOCASE,
    fMobilePhone    TEXT(50) COLLATE NOCASE,
    fPosition       TEXT(50) COLLATE NOCASE,
    fEmail          TEXT(50) COLLATE NOCASE,
    fTaxAccount     TEXT(50) COLLATE NOCASE,
    fBank           TEXT(50) COLLATE NOCASE,
    fBankAccount    TEXT(50) COLLATE NOCASE,
    fCreditMoney    CURRENCY,
    fCreditDate     DATETIME,
    fBeginDate      DATETIME,
    fStatus         BOOLEAN NOT NULL DEFAULT 0,
    fOriginSum      CURRENCY,
    fRemain         CURRENCY,
    fMaxPaySum      DECIMAL(10,2),
    fMaxRemain      DECIMAL(12,2),
    fRate           DECIMAL(5,2),
    fHomePage       TEXT(200) COLLATE NOCASE,
    fEnglishName    TEXT(188) COLLATE NOCASE,
    fNotes          TEXT(200) COLLATE NOCASE,
    frowid          INTEGER
);
CREATE INDEX ix_tCustomer_fCode ON tCustomer (fCode);
CREATE INDEX ix_tCustomer_fName ON tCustomer (fName);
-- The balance's receipts and the customer memory find a customer by
-- lower(trim(fName)) = lower(:name).
CREATE INDEX ix_tCustomer_trim_fName ON tCustomer (lower(trim(fName)));
CREATE INDEX ix_tCustomer_fAreaCode ON tCustomer (fAreaCode);

CREATE TABLE tArea (
    fID             INTEGER PRIMARY KEY AUTOINCREMENT,
    fParentID       INTEGER,
    fParentCode     TEXT(50) COLLATE NOCASE,
    fCode           TEXT(50) COLLATE NOCASE,
    fName           TEXT(50) COLLATE NOCASE,
    fNotes          TEXT(200) COLLATE NOCASE
);
CREATE INDEX ix_tArea_fCode ON tArea (fCode);

CREATE TABLE tProductType (
    fID             INTEGER PRIMARY KEY AUTOINCREMENT,
    fParentID       INTEGER,
    fParentCode     TEXT(50) COLLATE NOCASE,
    fCode           TEXT(50) COLLATE NOCASE,
    fName           TEXT(50) COLLATE NOCASE,
    fNotes          TEXT(200) COLLATE NOCASE
);
CREATE INDEX ix_tProductType_fCode ON tProductType (fCode);

CREATE TABLE tProduct (
    fID             INTEGER PRIMARY KEY AUTOINCREMENT,
    fCode           TEXT(50) COLLATE NOCASE,
    fName           TEXT(50) COLLATE NOCASE,
    fSpec           TEXT(50) COLLATE NOCASE,
    fColor          TEXT(50) COLLATE NOCASE,
    fUnitsName      TEXT(10) COLLATE NOCASE,
    fTypeID         INTEGER,
    fTypeCode       TEXT(50) COLLATE NOCASE,
    fEnglishName    TEXT(200) COLLATE NOCASE,
    fbarcode        TEXT(50) COLLATE NOCASE,
    fmodel          TEXT(50) COLLATE NOCASE,
    fxs             DECIMAL(18,2),
    Fstock          DECIMAL(18,2),
    fmoney          DECIMAL(18,2),
    fPrePrice       DECIMAL(10,4),
    fRetailPrice    DECIMAL(10,2),
    fWholePrice     DECIMAL(10,2),
    fRefPrice       DECIMAL(10,2),
    fMethodOFPrice  INTEGER,
    fMaxNum         DECIMAL(10,2),
    fMinNum         DECIMAL(10,2),
    fMaxSum         DECIMAL(10,2),
    fMinSum         DECIMAL(10,2),
    fCurNum         DECIMAL(10,2),
    fCurSum         DECIMAL(10,2),
    fInWayNum       DECIMAL(10,2),
    fUsedNum        DECIMAL(10,2),
    fLevel          TEXT(50) COLLATE NOCASE,
    fStatus         BOOLEAN NOT NULL DEFAULT 0,
    fIsPackage      BOOLEAN NOT NULL DEFAULT 0,
    fNotes          TEXT(200) COLLATE NOCASE,
    fdcf            INTEGER,
    funitsname2     TEXT(10) COLLATE NOCASE,
    fcurnum2        DECIMAL(18,2),
    fkeycode        TEXT(100) COLLATE NOCASE,
    fbasecode       TEXT(50) COLLATE NOCASE,
    fcolorcode      TEXT(50) COLLATE NOCASE,
    frowid          INTEGER
);
CREATE INDEX ix_tProduct_fCode ON tProduct (fCode);
CREATE INDEX ix_tProduct_fName ON tProduct (fName);
CREATE INDEX ix_tProduct_fbarcode ON tProduct (fbarcode);
CREATE INDEX ix_tProduct_fTypeCode ON tProduct (fTypeCode);
CREATE INDEX ix_tProduct_line_key ON tProduct (lower(rtrim(fName)), lower(coalesce(trim(fSpec), '')),
    lower(coalesce(trim(fColor), '')), lower(coalesce(trim(fUnitsName), '')));

CREATE TABLE tBOM (
    fParentID       INTEGER,
    fPartID         INTEGER,
    fQty            DECIMAL(10,2)
);
CREATE INDEX ix_tBOM_fParentID ON tBOM (fParentID, fPartID);

CREATE TABLE tProductImage (
    fProductID      INTEGER,
    fImage          BLOB
);
CREATE INDEX ix_tProductImage_fProductID ON tProductImage (fProductID);

CREATE TABLE tProductTechnics (
    fProductID      INTEGER,
    fFilePath       TEXT(200) COLLATE NOCASE
);
CREATE INDEX ix_tProductTechnics_fProductID ON tProductTechnics (fProductID);

CREATE TABLE tUnits (
    fName           TEXT(10) COLLATE NOCASE,
    fNotes          TEXT(200) COLLATE NOCASE
);

CREATE TABLE tseller (
    fID             INTEGER PRIMARY KEY,
    fcode           TEXT(50) COLLATE NOCASE,
    fname           TEXT(50) COLLATE NOCASE,
    fnotes          TEXT(200) COLLATE NOCASE
);

CREATE TABLE tproduct_customprice (
    id              INTEGER PRIMARY KEY,
    fkhCODE         TEXT(50) COLLATE NOCASE,
    fkhname         TEXT(50) COLLATE NOCASE,
    fcode           TEXT(50) COLLATE NOCASE,
    fname           TEXT(50) COLLATE NOCASE,
    fspec           TEXT(50) COLLATE NOCASE,
    fcolor          TEXT(50) COLLATE NOCASE,
    funits          TEXT(50) COLLATE NOCASE,
    funitprice      DECIMAL(10,2)
);
CREATE INDEX ix_tproduct_customprice_fkhname ON tproduct_customprice (fkhname, fname);
CREATE INDEX ix_tproduct_customprice_line_key ON tproduct_customprice (lower(rtrim(fkhname)),
    lower(trim(coalesce(fname, '0'))), lower(trim(coalesce(fspec, '0'))), lower(trim(coalesce(fcolor, '0'))),
    lower(trim(coalesce(funits, '0'))));

CREATE TABLE tStorage (
    fId             INTEGER PRIMARY KEY,
    fCode           TEXT(50) COLLATE NOCASE,
    fName           TEXT(50) COLLATE NOCASE
);

CREATE TABLE temployee (
    fID             INTEGER PRIMARY KEY,
    fCode           TEXT(50) COLLATE NOCASE,
    fName           TEXT(50) COLLATE NOCASE
);

-- Reference lists --------------------------------------------------------------

CREATE TABLE trefcode (
    id              INTEGER PRIMARY KEY,
    domain_no       TEXT(50) COLLATE NOCASE,
    low_value       TEXT(50) COLLATE NOCASE,
    mid_value       TEXT(50) COLLATE NOCASE,
    meaning         TEXT(50) COLLATE NOCASE,
    high_value      TEXT(200) COLLATE NOCASE,
    parent_id       TEXT(50) COLLATE NOCASE,
    tag             INTEGER
);
CREATE INDEX ix_trefcode_domain_no ON trefcode (domain_no, tag);

-- Settings and counters --------------------------------------------------------

CREATE TABLE tCompanyInfo (
    id              INTEGER PRIMARY KEY,
    fCompanyName    TEXT(50) COLLATE NOCASE,
    fShortName      TEXT(50) COLLATE NOCASE,
    fEnglishName    TEXT(100) COLLATE NOCASE,
    fAddress        TEXT(50) COLLATE NOCASE,
    fEnglishAdd     TEXT(200) COLLATE NOCASE,
    fTel            TEXT(50) COLLATE NOCASE,
    ffax            TEXT(50) COLLATE NOCASE,
    fMobile         TEXT(50) COLLATE NOCASE,
    fPostCode       TEXT(50) COLLATE NOCASE,
    fEmail          TEXT(50) COLLATE NOCASE,
    fHomePage       TEXT(200) COLLATE NOCASE,
    fXstag          TEXT(50) COLLATE NOCASE,
    fLogo           BLOB,
    ftag1           BOOLEAN NOT NULL DEFAULT 0,
    ftag2           BOOLEAN NOT NULL DEFAULT 0,
    ftag3           BOOLEAN NOT NULL DEFAULT 0,
    ftag4           BOOLEAN NOT NULL DEFAULT 0,
    ftag5           BOOLEAN NOT NULL DEFAULT 0,
    ftag6           BOOLEAN NOT NULL DEFAULT 0,
    fsjxs           BOOLEAN NOT NULL DEFAULT 0,
    frows           INTEGER,
    fAccountID      INTEGER,
    fBeginDate      DATETIME,
    fCurrentDate    DATETIME,
    fEndDate        DATETIME,
    fNatureMoney    TEXT(50) COLLATE NOCASE,
    fDefaultPrice   INTEGER,
    fIsAutoAlarm    BOOLEAN NOT NULL DEFAULT 0,
    fIsAudit        BOOLEAN NOT NULL DEFAULT 0,
    fIsMultiMoney   BOOLEAN NOT NULL DEFAULT 0,
    fversion        TEXT(50) COLLATE NOCASE,
    fWhich          TEXT(50) COLLATE NOCASE,
    fCompanyType    TEXT(50) COLLATE NOCASE,
    fLawMan         TEXT(50) COLLATE NOCASE,
    fTaxAccout      TEXT(50) COLLATE NOCASE,
    fBank           TEXT(50) COLLATE NOCASE,
    fBankAccount    TEXT(50) COLLATE NOCASE,
    fTaxAddRate     DECIMAL(10,2),
    fTaxRate        DECIMAL(10,2),
    fStatus         INTEGER,
    fsldot          INTEGER,
    fdjdot          INTEGER,
    fjedot          INTEGER,
    ftag7           BOOLEAN NOT NULL DEFAULT 0,
    ftag8           BOOLEAN NOT NULL DEFAULT 0,
    ftag9           BOOLEAN NOT NULL DEFAULT 0,
    ftag10          BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE tbilltype (
    fID             INTEGER PRIMARY KEY,
    fcode           TEXT(50) COLLATE NOCASE,
    finnumber       INTEGER,
    foutnumber      INTEGER,
    fdate           DATETIME
);

CREATE TABLE treportfile (
    fID             INTEGER PRIMARY KEY AUTOINCREMENT,
    fCode           TEXT(20) COLLATE NOCASE,
    fName           TEXT(10) COLLATE NOCASE,
    fReport         BLOB,
    fSign           TEXT(10) COLLATE NOCASE,
    fType           INTEGER,
    flastdate       DATETIME,
    fisdefault      BOOLEAN NOT NULL DEFAULT 0,
    fClass_name     TEXT(50) COLLATE NOCASE,
    Freport_sql     TEXT COLLATE NOCASE,
    freport_sqlwhere TEXT COLLATE NOCASE,
    freprot_param   TEXT(50) COLLATE NOCASE,
    fNotes          TEXT(200) COLLATE NOCASE
);

-- Operators, rights and log ----------------------------------------------------

CREATE TABLE tuser (
    fid             INTEGER PRIMARY KEY,
    fCode           TEXT(50) COLLATE NOCASE,
    fName           TEXT(50) COLLATE NOCASE,
    fPWD            TEXT(128) COLLATE NOCASE,
    fFlag           BOOLEAN NOT NULL DEFAULT 0,
    FLOCK           BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX ix_tuser_fCode ON tuser (fCode);

CREATE TABLE tuseraction (
    fid             INTEGER PRIMARY KEY,
    fuserid         TEXT(50) COLLATE NOCASE,
    ffunctionname   TEXT(50) COLLATE NOCASE,
    fobjectname     TEXT(50) COLLATE NOCASE
);
CREATE INDEX ix_tuseraction_fuserid ON tuseraction (fuserid, ffunctionname);

CREATE TABLE TMENUOBJECT (
    ID              INTEGER PRIMARY KEY,
    PARENT_ID       TEXT(50) COLLATE NOCASE,
    TAG             INTEGER,
    OBJECTCAPTION   TEXT(50) COLLATE NOCASE,
    objectname      TEXT(50) COLLATE NOCASE
);

CREATE TABLE tsyslog (
    ID1             INTEGER PRIMARY KEY AUTOINCREMENT,
    Log_Date        DATETIME,
    User_id         TEXT(50) COLLATE NOCASE,
    User_name       TEXT(50) COLLATE NOCASE,
    up_name         TEXT(50) COLLATE NOCASE,
    obj_name        TEXT(50) COLLATE NOCASE
);

-- Work tables of reports -------------------------------------------------------

CREATE TABLE bill_ysk_tmp (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    fcustomerid     TEXT(50) COLLATE NOCASE,
    fcode           TEXT(50) COLLATE NOCASE,
    fname           TEXT(50) COLLATE NOCASE,
    fqcje           DOUBLE,
    fbqfs           DOUBLE,
    fbqsk           DOUBLE,
    fqmje           DOUBLE
);

CREATE TABLE print_yjdtemp (
    id              INTEGER PRIMARY KEY,
    fname           TEXT(50) COLLATE NOCASE,
    fdh1            TEXT(50) COLLATE NOCASE,
    fje1            DECIMAL(18,2),
    fdh2            TEXT(50) COLLATE NOCASE,
    fje2            DECIMAL(18,2),
    fdh3            TEXT(50) COLLATE NOCASE,
    fje3            DECIMAL(18,2),
    fdh4            TEXT(50) COLLATE NOCASE,
    fje4            DECIMAL(18,2)
);
CREATE INDEX ix_print_yjdtemp_fname ON print_yjdtemp (fname);

-- Views ------------------------------------------------------------------------

-- One row per note line with its note header.
CREATE VIEW view_cpfh_mx AS
SELECT
    h.fID AS fID,
    h.id AS "tSellOut.id",
    h.fID AS "tSellOut.fID",
    h.fddh AS "tSellOut.fddh",
    h.fSOID, h.fCustomerID, h.fNO, h.fHandWorkNO, h.fPaySum, h.fRemain, h.fOutType,
    h.fOutDepot, h.fSellDep, h.fDate, h.fSubmitFlag, h.fSubmitDate, h.fSubmitUser,
    h.fCancelFlag, h.fCancelDate, h.fCancelUser, h.fCancelNO, h.fBeCancel, h.fMaker,
    h.fShipper, h.fkhbh, h.fkhmc, h.flxr, h.flxdh, h.flxdz, h.ffax, h.fseller,
    h.fsellercode, h.fShch, h.fwlgs, h.fwldh, h.fwlfy, h.fRemarks, h.fisprint,
    h.fisback, h.Fstate, h.FcostMoney, h.FfreightMoney, h.FdiscountRate,
    h.FdiscountMoney, h.Ftaxmoney, h.famountmoney, h.Fcurrentmoney, h.fbalancemoney,
    h.fpaymode, h.Fsendtype, h.fhkqx, h.fxslb, h.flock, h.fzt1, h.fzt2, h.fzt3,
    h.fzt4, h.fzt5, h.FCHECK1, h.fpostingflag, h.fpostingdate, h.fpostinguser,
    h.fSignUser,
    l.id AS "tSellOutSub.id",
    l.fID AS "tSellOutSub.fID",
    l.fddh AS "tSellOutSub.fddh",
    l.fResID, l.fcode, l.FNAME, l.FSPEC, l.FCOLOR, l.FUNITS, l.fQty, l.fUnitPrice,
    l.fMoney, l.fnotes, l.fPrePrice, l.fSOQty
FROM tsellout h
JOIN tselloutsub l ON l.fID = h.fID;

-- One row per receipt with the customer's name.
CREATE VIEW view_skmx AS
SELECT
    p.fID, p.fNO, p.fPayType, p.fDate, p.fSubmitFlag, p.fSubmitDate, p.fSubmitUser,
    p.fCustomerID, p.fMustPaySum, p.fCanUseRemain, p.fPayMode, p.fPaySource,
    p.fPaySum, p.fUseRemain, p.fRemain, p.fCashier, p.fMaker, p.fRemarks,
    p.Fsellercode, p.Fseller, p.fSum,
    c.fName AS fName
FROM tPayCustomer p
LEFT JOIN tCustomer c ON c.fID = p.fCustomerID;

-- Per note: quantity, cost and amount of its lines.
CREATE VIEW View_djcpfx AS
SELECT
    fID AS fid,
    round(sum(fQty), 2) AS fsl,
    round(sum(fQty * fPrePrice), 4) AS fcost,
    round(sum(fMoney), 2) AS fje
FROM tselloutsub
GROUP BY fID;

-- One row per note with the sums of View_djcpfx, computed per note (same formulas).
CREATE VIEW view_djll_fx AS
SELECT
    h.fID AS fID,
    h.id AS id,
    h.fID AS "tSellOut.fID",
    h.fSOID, h.fCustomerID, h.fNO, h.fHandWorkNO, h.fPaySum, h.fRemain, h.fOutType,
    h.fOutDepot, h.fSellDep, h.fDate, h.fSubmitFlag, h.fSubmitDate, h.fSubmitUser,
    h.fCancelFlag, h.fCancelDate, h.fCancelUser, h.fCancelNO, h.fBeCancel, h.fMaker,
    h.fShipper, h.fkhbh, h.fkhmc, h.flxr, h.flxdh, h.flxdz, h.ffax, h.fseller,
    h.fsellercode, h.fShch, h.fwlgs, h.fwldh, h.fwlfy, h.fRemarks, h.fddh, h.fisprint,
    h.fisback, h.Fstate, h.FcostMoney, h.FfreightMoney, h.FdiscountRate,
    h.FdiscountMoney, h.Ftaxmoney, h.famountmoney, h.Fcurrentmoney, h.fbalancemoney,
    h.fpaymode, h.Fsendtype, h.fhkqx, h.fxslb, h.flock, h.fzt1, h.fzt2, h.fzt3,
    h.fzt4, h.fzt5, h.FCHECK1, h.fpostingflag, h.fpostingdate, h.fpostinguser,
    h.fSignUser,
    (SELECT l.fID FROM tselloutsub l WHERE l.fID = h.fID LIMIT 1) AS "View_djcpfx.fid",
    (SELECT round(sum(l.fQty), 2) FROM tselloutsub l WHERE l.fID = h.fID) AS fsl,
    (SELECT round(sum(l.fQty * l.fPrePrice), 4) FROM tselloutsub l WHERE l.fID = h.fID) AS fcost,
    (SELECT round(sum(l.fMoney), 2) FROM tselloutsub l WHERE l.fID = h.fID) AS fje
FROM tsellout h;

-- Distinct product attribute sets, names, specifications and units.
CREATE VIEW view_cpinfo AS
SELECT DISTINCT fCode AS fcode, fName AS fname, fSpec AS fspec, fColor AS fcolor, fUnitsName AS funits
FROM tProduct;

CREATE VIEW view_cpname AS
SELECT DISTINCT fName AS fname FROM tProduct WHERE trim(fName) <> '';

CREATE VIEW view_cpgg AS
SELECT DISTINCT fSpec AS fspec FROM tProduct WHERE trim(fSpec) <> '';

CREATE VIEW view_units AS
SELECT fName AS funits FROM tUnits WHERE trim(fName) <> ''
UNION
SELECT fUnitsName FROM tProduct WHERE trim(fUnitsName) <> '';

-- The pickers' lists.
CREATE VIEW vCustomer AS
SELECT fID AS fid, fCode, fAreaCode, fName, fFullName, fAreaID, fStatus
FROM tCustomer;

CREATE VIEW vProduct AS
SELECT fID, fCode, fTypeCode, fName, fSpec, fColor, fUnitsName, fRetailPrice AS fretailprice,
       fbarcode, fEnglishName, fTypeID, fStatus
FROM tProduct;

-- No sales orders are kept: the look-up of fSOID answers no rows.
CREATE VIEW vSOWorking AS
SELECT fID, fNO, fCustomerID FROM tsellout WHERE 0;

CREATE VIEW vStorageManager AS
SELECT fID, fCode, fName FROM temployee;

CREATE VIEW VIEW_SHCH AS
SELECT DISTINCT low_value AS fShch
FROM trefcode
WHERE rtrim(domain_no) = '送货车号' AND trim(low_value) <> '';
