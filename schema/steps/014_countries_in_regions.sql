-- The countries a database was given when it was made lie at the top of its
-- geographic classification (level 0, their two-letter ISO codes), whose
-- levels are continent, country, region and district: the lists of countries
-- (the "Defaults" page, the account forms) offer level 1. They move under
-- their regions, as a new database holds them (platform/fbcreate/
-- CountryRegions.h): each region an entry of the top level, registered as
-- the countries are, and each country's code its region's, then its own
-- ("EUAT" for Austria). Rows name a country by its number, which stays, so
-- every account keeps its country. Entries under a country (its code their
-- prefix) move with it and stay under it.
--
-- The creation's countries are told from a user's own entries by their
-- registrations: the creation gave them a language and no creator; the
-- program gives an entry of this table no language. A country's region is
-- the one of its first time zone in the time-zone table (tzdata 2025b's
-- zone.tab, REGION_OF below), as the creation reads it; a country the table
-- does not place is under Other (ZZ).
--
-- Where a move would spoil a user's entries (one with the code of a region,
-- or with a code a country or an entry under it would take, or an entry
-- under a country whose code would grow past the coding's 10 characters),
-- nothing moves and the step says why (StepNote, platform/fbcreate/
-- SchemaSteps.h): the upgrade prints it. Nothing else changes. The step
-- does nothing where the creation's entries are in regions already, so once
-- the user's entry has another code it can be run again by hand (isql-fb -i).
SET TERM ^ ;
EXECUTE BLOCK
AS
  DECLARE VARIABLE SEEDED VARCHAR(8000) = ',';
  DECLARE VARIABLE USED VARCHAR(100) = ',';
  DECLARE VARIABLE COUNTRY VARCHAR(2);
  DECLARE VARIABLE CODE_ VARCHAR(255);
  DECLARE VARIABLE LANG NUMERIC(18,0);
  DECLARE VARIABLE DBID NUMERIC(18,0);
  DECLARE VARIABLE NOTE VARCHAR(255);
  DECLARE VARIABLE UNUSED VARCHAR(255);

  -- The region of the country: the ISO code, then its region's code, after a blank.
  DECLARE FUNCTION REGION_OF (COUNTRY VARCHAR(2)) RETURNS VARCHAR(2)
  AS
    DECLARE VARIABLE PLACES VARCHAR(1300);
    DECLARE VARIABLE AT_ INTEGER;
  BEGIN
    PLACES = ' ADEU AEAS AFAS AGAM AIAM ALEU AMAS AOAF AQAN ARAM ASPA ATEU AUAU AWAM AXEU AZAS'
      || ' BAEU BBAM BDAS BEEU BFAF BGEU BHAS BIAF BJAF BLAM BMAT BNAS BOAM BQAM BRAM BSAM'
      || ' BTAS BWAF BYEU BZAM CAAM CCIN CDAF CFAF CGAF CHEU CIAF CKPA CLAM CMAF CNAS COAM'
      || ' CRAM CUAM CVAT CWAM CXIN CYAS CZEU DEEU DJAF DKEU DMAM DOAM DZAF ECAM EEEU EGAF'
      || ' EHAF ERAF ESEU ETAF FIEU FJPA FKAT FMPA FOAT FREU GAAF GBEU GDAM GEAS GFAM GGEU'
      || ' GHAF GIEU GLAM GMAF GNAF GPAM GQAF GREU GSAT GTAM GUPA GWAF GYAM HKAS HNAM HREU'
      || ' HTAM HUEU IDAS IEEU ILAS IMEU INAS IOIN IQAS IRAS ISAT ITEU JEEU JMAM JOAS JPAS'
      || ' KEAF KGAS KHAS KIPA KMIN KNAM KPAS KRAS KWAS KYAM KZAS LAAS LBAS LCAM LIEU LKAS'
      || ' LRAF LSAF LTEU LUEU LVEU LYAF MAAF MCEU MDEU MEEU MFAM MGIN MHPA MKEU MLAF MMAS'
      || ' MNAS MOAS MPPA MQAM MRAF MSAM MTEU MUIN MVIN MWAF MXAM MYAS MZAF NAAF NCPA NEAF'
      || ' NFPA NGAF NIAM NLEU NOEU NPAS NRPA NUPA NZPA OMAS PAAM PEAM PFPA PGPA PHAS PKAS'
      || ' PLEU PMAM PNPA PRAM PSAS PTEU PWPA PYAM QAAS REIN ROEU RSEU RUEU RWAF SAAS SBPA'
      || ' SCIN SDAF SEEU SGAS SHAT SIEU SJAR SKEU SLAF SMEU SNAF SOAF SRAM SSAF STAF SVAM'
      || ' SXAM SYAS SZAF TCAM TDAF TFIN TGAF THAS TJAS TKPA TLAS TMAS TNAF TOPA TREU TTAM'
      || ' TVPA TWAS TZAF UAEU UGAF UMPA USAM UYAM UZAS VAEU VCAM VEAM VGAM VIAM VNAS VUPA'
      || ' WFPA WSPA YEAS YTIN ZAAF ZMAF ZWAF';
    AT_ = POSITION(' ' || COUNTRY IN PLACES);
    RETURN IIF(AT_ > 0, SUBSTRING(PLACES FROM AT_ + 3 FOR 2), 'ZZ');
  END

  -- A region as the creation registers it: a number no record had, the
  -- RID text derived from it, the name in the countries' language. The
  -- record keys are written where the database's record triggers (those of
  -- the version it was made with) do not keep them.
  DECLARE PROCEDURE ADD_REGION (CODE_ VARCHAR(2), NAME_ VARCHAR(100) CHARACTER SET NONE, PRINT VARCHAR(40),
    LANG NUMERIC(18,0), DBID NUMERIC(18,0))
  AS
    DECLARE VARIABLE R NUMERIC(18,0);
    DECLARE VARIABLE S NUMERIC(18,0);
    DECLARE VARIABLE G NUMERIC(18,0);
    DECLARE VARIABLE RID VARCHAR(40);
  BEGIN
    R = GEN_ID("GLOBAL", 1);
    RID = CAST(DBID * 1000000000 + MOD(R, 1000000000) AS VARCHAR(40));
    WHILE (EXISTS (SELECT 1 FROM ZQ_RECORD_NUMBER WHERE ID = :R) OR EXISTS (SELECT 1 FROM ZQ_RECORD_RID WHERE REG_ID = :RID)
           OR EXISTS (SELECT 1 FROM REGISTRATION WHERE ID = :R OR REG_ID = :RID)) DO
    BEGIN
      R = GEN_ID("GLOBAL", 1);
      RID = CAST(DBID * 1000000000 + MOD(R, 1000000000) AS VARCHAR(40));
    END
    S = GEN_ID("GLOBAL", 1);
    G = GEN_ID("GLOBAL", 1);
    INSERT INTO REGISTRATION (ID, CREATE_TIME, UPDATE_TIME, REG_ID, "TABLE", DEFAULT_LANGUAGE, OWNER, OTYPE, OID, UMASK, "TYPE")
      VALUES (:R, 'NOW', 'NOW', :RID, 'GEOGRAPHIC_CLASSIFICATION', :LANG, :DBID, 1,
              (SELECT ID FROM ATABLE WHERE NAME = 'GEOGRAPHIC_CLASSIFICATION'), 0, 0);
    INSERT INTO ZQ_RECORD_NUMBER (ID) SELECT :R FROM RDB$DATABASE
      WHERE NOT EXISTS (SELECT 1 FROM ZQ_RECORD_NUMBER WHERE ID = :R);
    INSERT INTO ZQ_RECORD_RID (REG_ID, ID) SELECT :RID, :R FROM RDB$DATABASE
      WHERE NOT EXISTS (SELECT 1 FROM ZQ_RECORD_RID WHERE REG_ID = :RID);
    INSERT INTO ZQ_RECORD_EXISTS (ID) SELECT :R FROM RDB$DATABASE
      WHERE NOT EXISTS (SELECT 1 FROM ZQ_RECORD_EXISTS WHERE ID = :R);
    INSERT INTO STRING (ID, CREATE_TIME, UPDATE_TIME, REG_ID, "LANGUAGE", FINGERPRINT_MD5, NAME, LANGUAGE_LOCAL)
      VALUES (:S, 'NOW', 'NOW', :R, :LANG, :PRINT, :NAME_, '');
    INSERT INTO GEOGRAPHIC_CLASSIFICATION (ID, CREATE_TIME, UPDATE_TIME, REG_ID, NAME, CODE, DESCRIPTION,
                                           INTERNATIONAL_TEL_PREFIX)
      VALUES (:G, 'NOW', 'NOW', :R, :S, :CODE_, NULL, '');
  END
BEGIN
  -- The creation's entries in regions already (a new database's, or this
  -- step run again): nothing to do.
  IF (EXISTS (SELECT 1 FROM GEOGRAPHIC_CLASSIFICATION g JOIN REGISTRATION r ON r.ID = g.REG_ID
              WHERE g.CODE SIMILAR TO '[A-Z]{4}' AND r."TABLE" = 'GEOGRAPHIC_CLASSIFICATION' AND r.OTYPE = 1
                AND r.CREATOR IS NULL AND r.DEFAULT_LANGUAGE IS NOT NULL)) THEN
    EXIT;
  -- The creation's countries (",AT,DE,"), and the regions they go to.
  FOR SELECT g.CODE, r.DEFAULT_LANGUAGE FROM GEOGRAPHIC_CLASSIFICATION g JOIN REGISTRATION r ON r.ID = g.REG_ID
      WHERE g.CODE SIMILAR TO '[A-Z][A-Z]' AND r."TABLE" = 'GEOGRAPHIC_CLASSIFICATION' AND r.OTYPE = 1
        AND r.CREATOR IS NULL AND r.DEFAULT_LANGUAGE IS NOT NULL
      INTO :COUNTRY, :LANG DO
  BEGIN
    IF (POSITION(',' || COUNTRY || ',' IN SEEDED) = 0) THEN
      SEEDED = SEEDED || COUNTRY || ',';
    IF (POSITION(',' || REGION_OF(COUNTRY) || ',' IN USED) = 0) THEN
      USED = USED || REGION_OF(COUNTRY) || ',';
  END
  IF (SEEDED = ',') THEN
    EXIT;

  -- What moves is every entry whose code starts with a country's: its code
  -- grows by the region's two characters.
  CODE_ = NULL;
  SELECT FIRST 1 CODE FROM GEOGRAPHIC_CLASSIFICATION
    WHERE CHAR_LENGTH(CODE) > 8 AND POSITION(',' || LEFT(CODE, 2) || ',' IN :SEEDED) > 0 INTO :CODE_;
  IF (CODE_ IS NOT NULL) THEN
    NOTE = 'the code of the entry ' || LEFT(CODE_, 20) || ' under a country would grow past 10 characters';
  -- An entry that stays where it is with the code of a region to be made.
  IF (NOTE IS NULL) THEN
  BEGIN
    SELECT FIRST 1 CODE FROM GEOGRAPHIC_CLASSIFICATION
      WHERE CHAR_LENGTH(CODE) = 2 AND POSITION(',' || CODE || ',' IN :USED) > 0 AND POSITION(',' || CODE || ',' IN :SEEDED) = 0
      INTO :CODE_;
    IF (CODE_ IS NOT NULL) THEN
      NOTE = 'a user''s entry has the code ' || CODE_ || ' of a region';
  END
  -- One that stays where it is with the code an entry that moves would take.
  IF (NOTE IS NULL) THEN
    FOR SELECT u.CODE FROM GEOGRAPHIC_CLASSIFICATION u
        WHERE CHAR_LENGTH(u.CODE) >= 4 AND POSITION(',' || LEFT(u.CODE, 2) || ',' IN :SEEDED) = 0
          AND POSITION(',' || SUBSTRING(u.CODE FROM 3 FOR 2) || ',' IN :SEEDED) > 0
          AND EXISTS (SELECT 1 FROM GEOGRAPHIC_CLASSIFICATION m WHERE m.CODE = SUBSTRING(u.CODE FROM 3))
        INTO :CODE_ DO
      IF (REGION_OF(SUBSTRING(CODE_ FROM 3 FOR 2)) = LEFT(CODE_, 2)) THEN
      BEGIN
        NOTE = 'a user''s entry has the code ' || LEFT(CODE_, 20) || ', which the country '
          || SUBSTRING(CODE_ FROM 3 FOR 2) || ' or an entry under it would take';
        LEAVE;
      END
  IF (NOTE IS NOT NULL) THEN
  BEGIN
    UNUSED = RDB$SET_CONTEXT('USER_SESSION', 'ZQ_STEP_NOTE', 'the countries stay at the top of the geographic '
      || 'classification: ' || NOTE || ' (give it another code and run this step again)');
    EXIT;
  END

  -- One statement, from the codes as they were: a moved code that starts
  -- with another country's is not moved again.
  UPDATE GEOGRAPHIC_CLASSIFICATION SET CODE = REGION_OF(LEFT(CODE, 2)) || CODE
    WHERE CHAR_LENGTH(CODE) >= 2 AND POSITION(',' || LEFT(CODE, 2) || ',' IN :SEEDED) > 0;

  DBID = CAST((SELECT "VALUE" FROM AOPTION WHERE NAME = 'DBID') AS NUMERIC(18,0));
  -- Code, name as stored text, fingerprint of the name (CountryRegions.cpp).
  IF (POSITION(',AF,' IN USED) > 0) THEN
    EXECUTE PROCEDURE ADD_REGION('AF', x'E141E166E172E169E163E161', '1CC9EB0DFC6CFD29D64F7657F3AA37BE', LANG, DBID);
  IF (POSITION(',AM,' IN USED) > 0) THEN
    EXECUTE PROCEDURE ADD_REGION('AM', x'E141E16DE165E172E169E163E161E173', '4960955A68AD3DCB2BEFB8F222466B98', LANG, DBID);
  IF (POSITION(',AN,' IN USED) > 0) THEN
    EXECUTE PROCEDURE ADD_REGION('AN', x'E141E16EE174E161E172E163E174E169E163E161', '9E96FE5B1090B2352B8BF5F9559205FF', LANG, DBID);
  IF (POSITION(',AR,' IN USED) > 0) THEN
    EXECUTE PROCEDURE ADD_REGION('AR', x'E141E172E163E174E169E163E120E14FE163E165E161E16E', '517C3CF0556D4C0A261E1C1EB9B0A213', LANG, DBID);
  IF (POSITION(',AS,' IN USED) > 0) THEN
    EXECUTE PROCEDURE ADD_REGION('AS', x'E141E173E169E161', '706376B2A16DF2F74CF05A549A5F0C09', LANG, DBID);
  IF (POSITION(',AT,' IN USED) > 0) THEN
    EXECUTE PROCEDURE ADD_REGION('AT', x'E141E174E16CE161E16EE174E169E163E120E14FE163E165E161E16E', '8C4E4E95262FE70CB0D638626C295834', LANG, DBID);
  IF (POSITION(',AU,' IN USED) > 0) THEN
    EXECUTE PROCEDURE ADD_REGION('AU', x'E141E175E173E174E172E161E16CE169E161', '372C8E956276F8F1FF6C9E279A051BF4', LANG, DBID);
  IF (POSITION(',EU,' IN USED) > 0) THEN
    EXECUTE PROCEDURE ADD_REGION('EU', x'E145E175E172E16FE170E165', 'F542A7D554CD1A4FDFFA9298D1BC71FE', LANG, DBID);
  IF (POSITION(',IN,' IN USED) > 0) THEN
    EXECUTE PROCEDURE ADD_REGION('IN', x'E149E16EE164E169E161E16EE120E14FE163E165E161E16E', '9BE93F25AB135BAA13B29760A2EDFA42', LANG, DBID);
  IF (POSITION(',PA,' IN USED) > 0) THEN
    EXECUTE PROCEDURE ADD_REGION('PA', x'E150E161E163E169E166E169E163E120E14FE163E165E161E16E', 'F2FF9686713063A1332F94710B26814D', LANG, DBID);
  IF (POSITION(',ZZ,' IN USED) > 0) THEN
    EXECUTE PROCEDURE ADD_REGION('ZZ', x'E14FE174E168E165E172', '7AC595D605F451845F11FEB3F3145478', LANG, DBID);
END^
SET TERM ; ^
