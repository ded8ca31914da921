-- Server-enforced marketplace on PostgreSQL.
--
-- Every member logs in as its own role (rukna_m_<account number>); the server decides
-- what each may read and change: row-level security forced on the four tables, column
-- rights, triggers that keep each side to its own columns, and SECURITY DEFINER
-- functions for whatever crosses members. The operator is whoever belongs to
-- rukna_operator.
--
-- Idempotent. Run by the database owner (a role with CREATEROLE that owns the four
-- tables) or by a superuser, on a new database or on one made by an older client.
-- No row of data is changed. Before running it, the session may set
--   rukna.guest_verifier  a SCRAM-SHA-256 verifier for the guest login's password
-- (rukna --setup-server computes it from RUKNA_GUEST_PASSWORD and sets it).

BEGIN;

-- Only the set-up's own report lines are shown, not the "already exists" notices.
SET LOCAL client_min_messages = warning;

-- Roles -------------------------------------------------------------------------------

-- Two databases of one server may run the set-up at once: a role made meanwhile is no error.
DO $roles$
DECLARE
    name text;
BEGIN
    FOREACH name IN ARRAY ARRAY['rukna_owner', 'rukna_member', 'rukna_operator', 'rukna_guest'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = name) THEN
            BEGIN
                EXECUTE format('CREATE ROLE %I NOLOGIN', name);
            EXCEPTION WHEN duplicate_object OR unique_violation THEN
                NULL;
            END;
        END IF;
    END LOOP;
END
$roles$;

-- The owner of tables and functions never logs in: it creates members' roles.
ALTER ROLE rukna_owner NOLOGIN CREATEROLE;
ALTER ROLE rukna_member NOLOGIN;
ALTER ROLE rukna_operator NOLOGIN;
-- The one public login of every desk: it can call registration and nothing else.
ALTER ROLE rukna_guest NOINHERIT;
-- Whoever runs the set-up hands the tables to rukna_owner and so must belong to it.
GRANT rukna_owner TO CURRENT_USER;

SET LOCAL client_min_messages = notice;
DO $guest$
DECLARE
    verifier text := current_setting('rukna.guest_verifier', true);
BEGIN
    IF coalesce(verifier, '') <> '' THEN
        IF verifier !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' THEN
            RAISE EXCEPTION 'rukna.guest_verifier is not a SCRAM-SHA-256 verifier';
        END IF;
        EXECUTE format('ALTER ROLE rukna_guest LOGIN PASSWORD %L', verifier);
        RAISE NOTICE 'guest login: rukna_guest, password set';
    ELSIF (SELECT rolpassword IS NULL FROM pg_authid WHERE rolname = 'rukna_guest') IS NOT FALSE THEN
        -- pg_authid is readable by superusers only; others keep what the guest has.
        ALTER ROLE rukna_guest LOGIN;
        RAISE NOTICE 'guest login: rukna_guest has no password yet (give one with RUKNA_GUEST_PASSWORD)';
    ELSE
        ALTER ROLE rukna_guest LOGIN;
        RAISE NOTICE 'guest login: rukna_guest, password kept';
    END IF;
EXCEPTION WHEN insufficient_privilege THEN
    ALTER ROLE rukna_guest LOGIN;
    RAISE NOTICE 'guest login: rukna_guest, password kept';
END
$guest$;
SET LOCAL client_min_messages = warning;

-- Schemas: members create nothing anywhere.
CREATE SCHEMA IF NOT EXISTS rukna AUTHORIZATION rukna_owner;
ALTER SCHEMA rukna OWNER TO rukna_owner;
REVOKE ALL ON SCHEMA rukna FROM PUBLIC;
GRANT USAGE ON SCHEMA rukna TO rukna_member, rukna_guest;
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
GRANT USAGE, CREATE ON SCHEMA public TO rukna_owner;
DO $db$
BEGIN
    EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO rukna_member, rukna_guest',
                   current_database());
END
$db$;

-- The four tables, as the client creates them, where they are missing ---------------------


CREATE TABLE IF NOT EXISTS public.duzozedomydata(storename VARCHAR(30) DEFAULT '', password VARCHAR(30) DEFAULT '',
    storeadress VARCHAR(50) DEFAULT '', storeid VARCHAR(11) DEFAULT '', storetype INT DEFAULT '1',
    mohafaza VARCHAR(30) DEFAULT '', markaz VARCHAR(30) DEFAULT '', auth INT DEFAULT '1',
    activeupto INT DEFAULT '1', classy INT DEFAULT '1');
ALTER TABLE public.duzozedomydata ADD COLUMN IF NOT EXISTS passhash VARCHAR(128);

CREATE TABLE IF NOT EXISTS public.duzozedoopera(drugname VARCHAR(30) DEFAULT '', price REAL DEFAULT '1',
    diskout REAL DEFAULT '1', minimum INT DEFAULT '1', storeid VARCHAR(11) DEFAULT '', dates INT DEFAULT '1',
    storename VARCHAR(30) DEFAULT '', mohafaza VARCHAR(30) DEFAULT '', markaz VARCHAR(30) DEFAULT '',
    quant REAL DEFAULT '1', classy INT DEFAULT '1');

CREATE TABLE IF NOT EXISTS public.duzozedobuy(storegomla VARCHAR(70) DEFAULT '', storecut VARCHAR(70) DEFAULT '',
    datee VARCHAR(12) DEFAULT '1', drugname VARCHAR(70) DEFAULT '', diskout REAL DEFAULT '1',
    quant REAL DEFAULT '1', price REAL DEFAULT '1', mohafaza VARCHAR(70) DEFAULT '',
    markaz VARCHAR(70) DEFAULT '', storeid VARCHAR(11) DEFAULT '', oksaidaly VARCHAR(2) DEFAULT '',
    okmagzan VARCHAR(2) DEFAULT '', dateelong VARCHAR(12) DEFAULT '1');
ALTER TABLE public.duzozedobuy ADD COLUMN IF NOT EXISTS storeidm VARCHAR(11) DEFAULT '';
ALTER TABLE public.duzozedobuy ADD COLUMN IF NOT EXISTS oknumber VARCHAR(15) DEFAULT '0';

CREATE TABLE IF NOT EXISTS public.duzozedorawakid(storename VARCHAR(70) DEFAULT '', datee VARCHAR(12) DEFAULT '1',
    drugname VARCHAR(70) DEFAULT '', diskout REAL DEFAULT '1', quant REAL DEFAULT '1', price REAL DEFAULT '1',
    mohafaza VARCHAR(70) DEFAULT '', markaz VARCHAR(70) DEFAULT '', storeid VARCHAR(11) DEFAULT '',
    expire VARCHAR(6) DEFAULT '', chating VARCHAR(800) DEFAULT '');

-- The indexes a desk would add when it opens the database (same names).
CREATE INDEX IF NOT EXISTS ix_accounts_storeid ON public.duzozedomydata (storeid);
CREATE INDEX IF NOT EXISTS ix_offers_store_drug ON public.duzozedoopera (storeid, drugname);
CREATE INDEX IF NOT EXISTS ix_offers_governorate_drug ON public.duzozedoopera (mohafaza, drugname);
CREATE INDEX IF NOT EXISTS ix_offers_governorate_discount ON public.duzozedoopera (mohafaza, diskout, drugname);
CREATE INDEX IF NOT EXISTS ix_orders_seller_drug ON public.duzozedobuy (storeidm, drugname);
CREATE INDEX IF NOT EXISTS ix_orders_buyer ON public.duzozedobuy (storeid);
CREATE INDEX IF NOT EXISTS ix_orders_seller_stamp ON public.duzozedobuy (storeidm, dateelong, oknumber);
CREATE INDEX IF NOT EXISTS ix_surplus_governorate ON public.duzozedorawakid (mohafaza);

-- Search folding, as the client sets it up: the client compares the folded name with a
-- pattern it folded the same way (alef forms, ى ئ ؤ ة, vowel marks and tatweel, Arabic
-- digits, A-Z). Without the right to add pg_trgm the set-up goes on without the trigram
-- index of the names' dictionary below.
SET LOCAL client_min_messages = notice;
DO $trgm$
BEGIN
    CREATE EXTENSION IF NOT EXISTS pg_trgm;
EXCEPTION WHEN insufficient_privilege OR undefined_file OR feature_not_supported THEN
    RAISE NOTICE 'pg_trgm is not available (%): the search runs without its index', SQLERRM;
END
$trgm$;
SET LOCAL client_min_messages = warning;
DO $do$
BEGIN
    IF to_regprocedure('public.rukna_fold(text)') IS NULL THEN
        CREATE FUNCTION public.rukna_fold(text) RETURNS text
            LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
        AS $fold$ SELECT pg_catalog.translate($1, 'ABCDEFGHIJKLMNOPQRSTUVWXYZآأؤإئةى٠١٢٣٤٥٦٧٨٩ٱ۰۱۲۳۴۵۶۷۸۹ـًٌٍَُِّْٰ', 'abcdefghijklmnopqrstuvwxyzااوايهي0123456789ا0123456789') $fold$;
    END IF;
END
$do$;
-- An earlier version indexed every offer's folded name; the dictionary does that work.
DROP INDEX IF EXISTS public.ix_offers_folded_name;
DROP STATISTICS IF EXISTS public.st_offers_folded_name;

-- The names' dictionary -------------------------------------------------------------------------

-- Every drug name the offers carry, once, with its folded spelling: a search looks up the
-- few names that hold the fragment through the trigram index, then reads the governorate's
-- offers of those names. Only the owner's trigger writes it; members read it.
CREATE TABLE IF NOT EXISTS rukna.drug_names (name text PRIMARY KEY, folded text NOT NULL);
ALTER TABLE rukna.drug_names OWNER TO rukna_owner;
ALTER TABLE rukna.drug_names ALTER COLUMN folded SET STATISTICS 1000;
REVOKE ALL ON rukna.drug_names FROM PUBLIC;
GRANT SELECT ON rukna.drug_names TO rukna_member;
DO $do$
BEGIN
    IF to_regclass('rukna.ix_drug_names_folded') IS NULL
       AND EXISTS (SELECT 1 FROM pg_opclass WHERE opcname = 'gin_trgm_ops') THEN
        CREATE INDEX ix_drug_names_folded ON rukna.drug_names USING gin (folded gin_trgm_ops);
    END IF;
END
$do$;

CREATE OR REPLACE FUNCTION rukna.note_drug_names() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    INSERT INTO rukna.drug_names (name, folded)
        SELECT DISTINCT a.drugname, public.rukna_fold(a.drugname) FROM added a
        WHERE a.drugname IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM rukna.drug_names n WHERE n.name = a.drugname)
        ON CONFLICT DO NOTHING;
    RETURN NULL;
END
$$;
-- A shared-login desk's dictionary gives way to this one.
DROP TRIGGER IF EXISTS offers_drug_names_insert ON public.duzozedoopera;
DROP TRIGGER IF EXISTS offers_drug_names_update ON public.duzozedoopera;
DO $unused$
BEGIN
    DROP FUNCTION IF EXISTS public.rukna_note_drug_names();
    DROP TABLE IF EXISTS public.rukna_drug_names;
EXCEPTION WHEN insufficient_privilege THEN
    NULL; -- another login's, and no trigger writes it any more
END
$unused$;
CREATE TRIGGER offers_drug_names_insert AFTER INSERT ON public.duzozedoopera
    REFERENCING NEW TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION rukna.note_drug_names();
CREATE TRIGGER offers_drug_names_update AFTER UPDATE ON public.duzozedoopera
    REFERENCING NEW TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION rukna.note_drug_names();
-- The triggers keep writers of the offers out until the set-up ends: no offer comes
-- between them and the names read here (the owner reads every offer).
INSERT INTO rukna.drug_names (name, folded)
    SELECT d.name, public.rukna_fold(d.name)
    FROM (SELECT DISTINCT drugname FROM public.duzozedoopera WHERE drugname IS NOT NULL) d(name)
    ON CONFLICT DO NOTHING;

-- Ownership and rights: nobody but the roles below keeps a right on the tables.
SET LOCAL client_min_messages = notice;
DO $owner$
DECLARE
    tbl text;
    grantee text;
BEGIN
    FOREACH tbl IN ARRAY ARRAY['duzozedomydata', 'duzozedoopera', 'duzozedobuy', 'duzozedorawakid'] LOOP
        EXECUTE format('ALTER TABLE public.%I OWNER TO rukna_owner', tbl);
        FOR grantee IN
            SELECT DISTINCT CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(r.rolname) END
            FROM pg_class c
            CROSS JOIN LATERAL aclexplode(c.relacl) a
            LEFT JOIN pg_roles r ON r.oid = a.grantee
            WHERE c.oid = format('public.%I', tbl)::regclass
              AND a.grantee <> c.relowner
              AND coalesce(r.rolname, '') NOT IN ('rukna_member', 'rukna_operator', 'rukna_guest')
        LOOP
            EXECUTE format('REVOKE ALL ON public.%I FROM %s', tbl, grantee);
            RAISE NOTICE 'revoked the rights of % on %', grantee, tbl;
        END LOOP;
        EXECUTE format('REVOKE ALL ON public.%I FROM rukna_member, rukna_operator, rukna_guest', tbl);
        EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', tbl);
        EXECUTE format('ALTER TABLE public.%I FORCE ROW LEVEL SECURITY', tbl);
    END LOOP;
END
$owner$;
SET LOCAL client_min_messages = warning;

-- Who is asking -------------------------------------------------------------------------

-- The account number of the member logged in, or NULL for any other login. The session
-- user, not the current one: inside the functions below the current user is the owner.
CREATE OR REPLACE FUNCTION rukna.member_number() RETURNS text
    LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp
AS $$
    SELECT CASE WHEN session_user::text ~ '^rukna_m_[0-9]+$' THEN substr(session_user::text, 9) END
$$;

CREATE OR REPLACE FUNCTION rukna.member_role(p_number text) RETURNS text
    LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp
AS $$ SELECT 'rukna_m_' || p_number $$;

CREATE OR REPLACE FUNCTION rukna.is_warehouse() RETURNS boolean
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
    SELECT EXISTS (SELECT 1 FROM duzozedomydata
                   WHERE storeid = rukna.member_number() AND storetype = 2)
$$;

CREATE OR REPLACE FUNCTION rukna.is_operator() RETURNS boolean
    LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp
AS $$ SELECT pg_has_role(session_user, 'rukna_operator', 'MEMBER') $$;

CREATE OR REPLACE FUNCTION rukna.require_operator() RETURNS void
    LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF NOT rukna.is_operator() THEN
        RAISE EXCEPTION 'لا تمتلك الصلاحيات' USING ERRCODE = 'insufficient_privilege';
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION rukna.is_verifier(p_verifier text) RETURNS boolean
    LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp
AS $$
    SELECT coalesce(p_verifier ~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$', false)
$$;

-- Row-level security ------------------------------------------------------------------------

DO $policies$
DECLARE
    pol record;
BEGIN
    FOR pol IN SELECT policyname, tablename FROM pg_policies
               WHERE schemaname = 'public'
                 AND tablename IN ('duzozedomydata', 'duzozedoopera', 'duzozedobuy', 'duzozedorawakid')
    LOOP
        EXECUTE format('DROP POLICY %I ON public.%I', pol.policyname, pol.tablename);
    END LOOP;
END
$policies$;

-- The owner works on every row (through the functions, or by the database owner's hand).
CREATE POLICY owner_all ON public.duzozedomydata TO rukna_owner USING (true) WITH CHECK (true);
CREATE POLICY owner_all ON public.duzozedoopera TO rukna_owner USING (true) WITH CHECK (true);
CREATE POLICY owner_all ON public.duzozedobuy TO rukna_owner USING (true) WITH CHECK (true);
CREATE POLICY owner_all ON public.duzozedorawakid TO rukna_owner USING (true) WITH CHECK (true);

-- Accounts: everyone reads (without the password columns); a member edits its own profile.
CREATE POLICY members_read ON public.duzozedomydata FOR SELECT TO rukna_member USING (true);
CREATE POLICY own_profile ON public.duzozedomydata FOR UPDATE TO rukna_member
    USING (storeid = rukna.member_number()) WITH CHECK (storeid = rukna.member_number());

-- Offers: everyone reads; a warehouse writes its own.
CREATE POLICY members_read ON public.duzozedoopera FOR SELECT TO rukna_member USING (true);
CREATE POLICY warehouse_adds ON public.duzozedoopera FOR INSERT TO rukna_member
    WITH CHECK (storeid = rukna.member_number() AND rukna.is_warehouse());
CREATE POLICY warehouse_changes ON public.duzozedoopera FOR UPDATE TO rukna_member
    USING (storeid = rukna.member_number() AND rukna.is_warehouse())
    WITH CHECK (storeid = rukna.member_number() AND rukna.is_warehouse());
CREATE POLICY warehouse_deletes ON public.duzozedoopera FOR DELETE TO rukna_member
    USING (storeid = rukna.member_number() AND rukna.is_warehouse());

-- Order lines: the pharmacy's own and the ones addressed to the warehouse.
CREATE POLICY own_lines ON public.duzozedobuy FOR SELECT TO rukna_member
    USING (storeid = rukna.member_number() OR storeidm = rukna.member_number());
CREATE POLICY own_marks ON public.duzozedobuy FOR UPDATE TO rukna_member
    USING (storeid = rukna.member_number() OR storeidm = rukna.member_number())
    WITH CHECK (storeid = rukna.member_number() OR storeidm = rukna.member_number());
CREATE POLICY own_basket ON public.duzozedobuy FOR DELETE TO rukna_member
    USING (storeid = rukna.member_number() AND length(coalesce(oknumber, '0')) < 2);

-- Surplus: everyone reads; a member posts and deletes its own.
CREATE POLICY members_read ON public.duzozedorawakid FOR SELECT TO rukna_member USING (true);
CREATE POLICY own_posting ON public.duzozedorawakid FOR INSERT TO rukna_member
    WITH CHECK (storeid = rukna.member_number() AND coalesce(chating, '') = '');
CREATE POLICY own_posting_deleted ON public.duzozedorawakid FOR DELETE TO rukna_member
    USING (storeid = rukna.member_number());

-- Column rights -----------------------------------------------------------------------------

GRANT SELECT (storename, storeadress, storeid, storetype, mohafaza, markaz, auth, activeupto, classy)
    ON public.duzozedomydata TO rukna_member;
GRANT UPDATE (storename, storeadress, mohafaza, markaz) ON public.duzozedomydata TO rukna_member;

GRANT SELECT ON public.duzozedoopera TO rukna_member;
GRANT INSERT, DELETE ON public.duzozedoopera TO rukna_member;
GRANT UPDATE (drugname, price, diskout, minimum, dates, storename, mohafaza, markaz, quant, classy)
    ON public.duzozedoopera TO rukna_member;

GRANT SELECT, DELETE ON public.duzozedobuy TO rukna_member;
GRANT UPDATE (oksaidaly, okmagzan, oknumber) ON public.duzozedobuy TO rukna_member;

GRANT SELECT, INSERT, DELETE ON public.duzozedorawakid TO rukna_member;

-- Each side changes only its own columns ------------------------------------------------------

-- A member's own changes; the functions (run as the owner) and the database owner pass.
CREATE OR REPLACE FUNCTION rukna.changed_by_member() RETURNS boolean
    LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp
AS $$ SELECT current_user <> 'rukna_owner' AND rukna.member_number() IS NOT NULL $$;

-- Name, governorate and district are written once; the address stays editable.
CREATE OR REPLACE FUNCTION rukna.profile_written_once() RETURNS trigger
    LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF NOT rukna.changed_by_member() THEN
        RETURN NEW;
    END IF;
    IF (NEW.storename IS DISTINCT FROM OLD.storename AND btrim(coalesce(OLD.storename, '')) <> '')
       OR (NEW.mohafaza IS DISTINCT FROM OLD.mohafaza AND btrim(coalesce(OLD.mohafaza, '')) <> '')
       OR (NEW.markaz IS DISTINCT FROM OLD.markaz AND btrim(coalesce(OLD.markaz, '')) <> '') THEN
        RAISE EXCEPTION 'الاسم والمحافظة والمركز يغيرها المسئول فقط'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS profile_written_once ON public.duzozedomydata;
CREATE TRIGGER profile_written_once BEFORE UPDATE ON public.duzozedomydata
    FOR EACH ROW EXECUTE FUNCTION rukna.profile_written_once();

-- The pharmacy sets the arrival mark of its lines; the warehouse the preparation number
-- (once, on a line still in the basket) and the executed mark of the lines addressed to it.
CREATE OR REPLACE FUNCTION rukna.order_marks_by_side() RETURNS trigger
    LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    me text := rukna.member_number();
BEGIN
    IF NOT rukna.changed_by_member() THEN
        RETURN NEW;
    END IF;
    IF NEW.oksaidaly IS DISTINCT FROM OLD.oksaidaly
       AND (OLD.storeid IS DISTINCT FROM me OR coalesce(NEW.oksaidaly, '') NOT IN ('', 'ok')) THEN
        RAISE EXCEPTION 'the arrival mark belongs to the ordering pharmacy'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF NEW.okmagzan IS DISTINCT FROM OLD.okmagzan
       AND (OLD.storeidm IS DISTINCT FROM me OR coalesce(NEW.okmagzan, '') NOT IN ('', 'ok')) THEN
        RAISE EXCEPTION 'the executed mark belongs to the warehouse'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF NEW.oknumber IS DISTINCT FROM OLD.oknumber
       AND (OLD.storeidm IS DISTINCT FROM me OR length(coalesce(OLD.oknumber, '0')) >= 2
            OR coalesce(NEW.oknumber, '') !~ '^[0-9]{12}$') THEN
        RAISE EXCEPTION 'the preparation number belongs to the warehouse, once per line'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS order_marks_by_side ON public.duzozedobuy;
CREATE TRIGGER order_marks_by_side BEFORE UPDATE ON public.duzozedobuy
    FOR EACH ROW EXECUTE FUNCTION rukna.order_marks_by_side();

-- What crosses members ------------------------------------------------------------------------

-- The guest's look-up before a login: 'unknown', 'no_login' (an account that has no
-- password yet: the operator gives it one) or 'active'.
CREATE OR REPLACE FUNCTION rukna.member_status(p_number text) RETURNS text
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
    SELECT CASE
        WHEN r.rolcanlogin THEN 'active'
        WHEN r.rolname IS NOT NULL OR EXISTS (SELECT 1 FROM duzozedomydata WHERE storeid = p_number)
            THEN 'no_login'
        ELSE 'unknown' END
    FROM (SELECT 1) one
    LEFT JOIN pg_roles r ON r.rolname = rukna.member_role(p_number)
$$;

-- A new number: its role, logging in with the password whose SCRAM verifier the desk
-- computed, and its account row. 'registered', 'taken' or 'invalid'.
CREATE OR REPLACE FUNCTION rukna.register_member(p_number text, p_verifier text) RETURNS text
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
    IF coalesce(p_number, '') !~ '^[1-9][0-9]{0,10}$' OR NOT rukna.is_verifier(p_verifier) THEN
        RETURN 'invalid';
    END IF;
    PERFORM pg_advisory_xact_lock(hashtext('rukna.register'), hashtext(p_number));
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = rukna.member_role(p_number))
       OR EXISTS (SELECT 1 FROM duzozedomydata WHERE storeid = p_number) THEN
        RETURN 'taken';
    END IF;
    EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE rukna_member',
                   rukna.member_role(p_number), p_verifier);
    INSERT INTO duzozedomydata (storeid) VALUES (p_number);
    RETURN 'registered';
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    RETURN 'taken';
END
$$;

-- The sum of the quantities ordered from a warehouse's offer, by every pharmacy, in every
-- state; NULL when nobody ordered it. The lines themselves stay private.
CREATE OR REPLACE FUNCTION rukna.reserved_quantity(p_warehouse text, p_drugname text) RETURNS real
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
    SELECT sum(quant) FROM duzozedobuy WHERE storeidm = p_warehouse AND drugname = p_drugname
$$;

-- A pharmacy's order from an offer, at the price and discount it was shown. The offer stays
-- locked to the commit; the pharmacy's own basket line for the offer is replaced, and counts
-- once. 'placed', 'short_stock', 'changed' (price or discount differ from what was shown),
-- 'not_pharmacy' or 'invalid'.
CREATE OR REPLACE FUNCTION rukna.place_order(p_warehouse text, p_drugname text, p_quantity real,
                                             p_price real, p_discount real, p_date text,
                                             p_time text) RETURNS text
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp
AS $$
DECLARE
    me text := rukna.member_number();
    buyer record;
    offer record;
    reserved real;
BEGIN
    SELECT storename, mohafaza, markaz, storetype INTO buyer
        FROM duzozedomydata WHERE storeid = me LIMIT 1;
    IF me IS NULL OR NOT FOUND OR buyer.storetype IS DISTINCT FROM 1 THEN
        RETURN 'not_pharmacy';
    END IF;
    IF p_quantity IS NULL OR p_quantity <= 0 OR p_quantity > 6000
       OR coalesce(p_date, '') !~ '^[0-9]{6}$' OR coalesce(p_time, '') !~ '^[0-9]{12}$' THEN
        RETURN 'invalid';
    END IF;
    SELECT quant, price, diskout, storename INTO offer FROM duzozedoopera
        WHERE storeid = p_warehouse AND drugname = p_drugname LIMIT 1 FOR UPDATE;
    -- A warehouse that republished the offer meanwhile replaced the row waited for.
    IF NOT FOUND THEN
        SELECT quant, price, diskout, storename INTO offer FROM duzozedoopera
            WHERE storeid = p_warehouse AND drugname = p_drugname LIMIT 1 FOR UPDATE;
        IF NOT FOUND THEN
            RETURN 'short_stock';
        END IF;
    END IF;
    IF offer.price IS DISTINCT FROM p_price OR offer.diskout IS DISTINCT FROM p_discount THEN
        RETURN 'changed';
    END IF;
    BEGIN
        -- The basket line goes first, so that the sum counts whatever became of it (a
        -- warehouse may have prepared it a moment ago); a refusal undoes the delete.
        DELETE FROM duzozedobuy WHERE storeidm = p_warehouse AND storeid = me
            AND drugname = p_drugname AND length(coalesce(oknumber, '0')) < 2;
        SELECT coalesce(sum(quant), 0) INTO reserved FROM duzozedobuy
            WHERE storeidm = p_warehouse AND drugname = p_drugname;
        IF coalesce(offer.quant, 0) < reserved + p_quantity THEN
            RAISE EXCEPTION USING ERRCODE = 'RK001';
        END IF;
        INSERT INTO duzozedobuy (storegomla, storecut, storeid, storeidm, datee, drugname, diskout,
                                 price, mohafaza, markaz, dateelong, quant)
        VALUES (coalesce(offer.storename, ''), coalesce(buyer.storename, ''), me, p_warehouse,
                p_date, p_drugname, offer.diskout, offer.price, coalesce(buyer.mohafaza, ''),
                coalesce(buyer.markaz, ''), p_time, p_quantity);
    EXCEPTION WHEN SQLSTATE 'RK001' THEN
        RETURN 'short_stock';
    END;
    RETURN 'placed';
END
$$;

-- A reservation of a posting: the entry is the caller's own name and number, appended to
-- the seller's postings of that drug unless already there or the text is full. 'reserved',
-- 'already', 'full', 'own', 'gone' or 'invalid'.
CREATE OR REPLACE FUNCTION rukna.reserve_surplus(p_seller text, p_drugname text) RETURNS text
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp
AS $$
DECLARE
    me text := rukna.member_number();
    entry text;
    mark text;
    changed integer;
BEGIN
    IF me IS NULL THEN
        RETURN 'invalid';
    END IF;
    IF p_seller = me THEN
        RETURN 'own';
    END IF;
    SELECT E'\r\n' || btrim(coalesce(storename, '')) || '  -  ' || me INTO entry
        FROM duzozedomydata WHERE storeid = me LIMIT 1;
    IF entry IS NULL THEN
        RETURN 'invalid';
    END IF;
    mark := '  -  ' || me || E'\r\n';
    UPDATE duzozedorawakid SET chating = coalesce(chating, '') || entry
        WHERE storeid = p_seller AND drugname = p_drugname
          AND length(coalesce(chating, '')) <= 100
          AND strpos(coalesce(chating, '') || E'\r\n', mark) = 0;
    GET DIAGNOSTICS changed = ROW_COUNT;
    IF changed > 0 THEN
        RETURN 'reserved';
    END IF;
    IF EXISTS (SELECT 1 FROM duzozedorawakid WHERE storeid = p_seller AND drugname = p_drugname
               AND strpos(coalesce(chating, '') || E'\r\n', mark) > 0) THEN
        RETURN 'already';
    END IF;
    IF EXISTS (SELECT 1 FROM duzozedorawakid WHERE storeid = p_seller AND drugname = p_drugname) THEN
        RETURN 'full';
    END IF;
    RETURN 'gone';
END
$$;

-- The operator's work ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION rukna.set_member_field(p_number text, p_field text, p_value text)
    RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp
AS $$
DECLARE
    changed integer;
BEGIN
    PERFORM rukna.require_operator();
    IF p_field = 'storename' THEN
        UPDATE duzozedomydata SET storename = p_value WHERE storeid = p_number;
    ELSIF p_field = 'storeadress' THEN
        UPDATE duzozedomydata SET storeadress = p_value WHERE storeid = p_number;
    ELSIF p_field = 'storetype' AND p_value IN ('1', '2') THEN
        UPDATE duzozedomydata SET storetype = p_value::int WHERE storeid = p_number;
    ELSE
        RAISE EXCEPTION 'القيمة الصيحة هي 1 للصيدلية و2 للمخزن' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    GET DIAGNOSTICS changed = ROW_COUNT;
    RETURN changed > 0;
END
$$;

-- The account row and the member's login go together; the offers, lines and postings stay.
CREATE OR REPLACE FUNCTION rukna.delete_member(p_number text) RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp
AS $$
DECLARE
    changed integer;
BEGIN
    PERFORM rukna.require_operator();
    IF p_number = rukna.member_number() THEN
        RAISE EXCEPTION 'لا يمكن حذف حساب المسئول نفسه' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    DELETE FROM duzozedomydata WHERE storeid = p_number;
    GET DIAGNOSTICS changed = ROW_COUNT;
    IF coalesce(p_number, '') ~ '^[0-9]{1,11}$'
       AND EXISTS (SELECT 1 FROM pg_roles WHERE rolname = rukna.member_role(p_number)
                   AND NOT pg_has_role(rolname, 'rukna_operator', 'MEMBER')) THEN
        EXECUTE format('DROP ROLE %I', rukna.member_role(p_number));
    END IF;
    RETURN changed > 0;
END
$$;

-- A new password (the first one for an older account) as a SCRAM verifier from the desk.
CREATE OR REPLACE FUNCTION rukna.set_member_password(p_number text, p_verifier text) RETURNS boolean
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp
AS $$
DECLARE
    role_name text := rukna.member_role(p_number);
BEGIN
    PERFORM rukna.require_operator();
    IF NOT rukna.is_verifier(p_verifier) OR coalesce(p_number, '') !~ '^[0-9]{1,11}$'
       OR NOT EXISTS (SELECT 1 FROM duzozedomydata WHERE storeid = p_number) THEN
        RETURN false;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = role_name) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN IN ROLE rukna_member', role_name);
    END IF;
    EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', role_name, p_verifier);
    RETURN true;
END
$$;

CREATE OR REPLACE FUNCTION rukna.all_orders()
    RETURNS TABLE (drugname text, diskout real, quant real, storecut text, datee text,
                   okmagzan text, storeid text)
    LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM rukna.require_operator();
    RETURN QUERY SELECT b.drugname::text, b.diskout, b.quant, b.storecut::text, b.datee::text,
                        b.okmagzan::text, b.storeid::text
                 FROM duzozedobuy b ORDER BY b.storecut;
END
$$;

-- Clearing the trade: every order line, then every offer. Accounts and surplus stay.
CREATE OR REPLACE FUNCTION rukna.clear_trade() RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp
AS $$
BEGIN
    PERFORM rukna.require_operator();
    DELETE FROM duzozedobuy;
    DELETE FROM duzozedoopera;
END
$$;

-- The operator's delete of a drug from the surplus board, whoever posted it.
CREATE OR REPLACE FUNCTION rukna.delete_surplus_drug(p_drugname text) RETURNS integer
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp
AS $$
DECLARE
    changed integer;
BEGIN
    PERFORM rukna.require_operator();
    DELETE FROM duzozedorawakid WHERE drugname = p_drugname;
    GET DIAGNOSTICS changed = ROW_COUNT;
    RETURN changed;
END
$$;

-- Announcements of changed order lines ------------------------------------------------------------

-- Any role may LISTEN on any channel, so a warehouse's channel is named with a secret that only
-- the functions' owner reads: a member learns its own channel from rukna.order_channel() and can
-- neither guess nor compute another's. The announcement carries nothing; the warehouse's desk
-- reads what changed through its own rights.
CREATE TABLE IF NOT EXISTS rukna.channel_secret (secret text NOT NULL);
ALTER TABLE rukna.channel_secret OWNER TO rukna_owner;
REVOKE ALL ON rukna.channel_secret FROM PUBLIC;
INSERT INTO rukna.channel_secret (secret)
    SELECT gen_random_uuid()::text || gen_random_uuid()::text
    WHERE NOT EXISTS (SELECT 1 FROM rukna.channel_secret);

-- 160 bits of a SHA-256 of the secret and the account number: a channel name stays within the
-- server's 63 characters.
CREATE OR REPLACE FUNCTION rukna.order_channel_of(p_warehouse text) RETURNS text
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
    SELECT 'rukna_o_' || left(encode(sha256(convert_to(s.secret || ':' || coalesce(p_warehouse, ''),
                                                       'UTF8')), 'hex'), 40)
    FROM rukna.channel_secret s LIMIT 1
$$;

-- The caller's own channel; NULL for a login that is no member.
CREATE OR REPLACE FUNCTION rukna.order_channel() RETURNS text
    LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
    SELECT rukna.order_channel_of(me) FROM (SELECT rukna.member_number() AS me) m WHERE me IS NOT NULL
$$;

-- A new order, a preparation or a deleted basket line changes what the warehouse's incoming
-- orders show; the executed mark does not.
CREATE OR REPLACE FUNCTION rukna.notify_order_lines() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF TG_OP <> 'DELETE' THEN
        PERFORM pg_notify(rukna.order_channel_of(NEW.storeidm), '');
    END IF;
    IF TG_OP = 'DELETE' OR (TG_OP = 'UPDATE' AND OLD.storeidm IS DISTINCT FROM NEW.storeidm) THEN
        PERFORM pg_notify(rukna.order_channel_of(OLD.storeidm), '');
    END IF;
    RETURN NULL;
END
$$;
-- A shared-login desk may have added its own announcements, on channels anyone can name.
DROP TRIGGER IF EXISTS order_lines_notify ON public.duzozedobuy;
DO $unused$
BEGIN
    DROP FUNCTION IF EXISTS public.rukna_notify_order_lines();
EXCEPTION WHEN insufficient_privilege THEN
    NULL; -- another login's, and no trigger calls it any more
END
$unused$;
CREATE TRIGGER order_lines_notify AFTER INSERT OR DELETE OR UPDATE OF storeidm, oknumber
    ON public.duzozedobuy FOR EACH ROW EXECUTE FUNCTION rukna.notify_order_lines();

-- Function ownership and who may call what ------------------------------------------------------

DO $functions$
DECLARE
    fn regprocedure;
BEGIN
    FOR fn IN SELECT p.oid::regprocedure FROM pg_proc p
              WHERE p.pronamespace = 'rukna'::regnamespace LOOP
        EXECUTE format('ALTER FUNCTION %s OWNER TO rukna_owner', fn);
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', fn);
    END LOOP;
END
$functions$;

-- Helpers the policies and triggers call on behalf of a member.
GRANT EXECUTE ON FUNCTION rukna.member_number(), rukna.member_role(text), rukna.is_warehouse(),
    rukna.is_operator(), rukna.changed_by_member() TO rukna_member;
GRANT EXECUTE ON FUNCTION rukna.member_number() TO rukna_guest;
GRANT EXECUTE ON FUNCTION rukna.member_status(text), rukna.register_member(text, text) TO rukna_guest;
GRANT EXECUTE ON FUNCTION rukna.reserved_quantity(text, text),
    rukna.place_order(text, text, real, real, real, text, text),
    rukna.reserve_surplus(text, text), rukna.order_channel() TO rukna_member;
GRANT EXECUTE ON FUNCTION rukna.set_member_field(text, text, text), rukna.delete_member(text),
    rukna.set_member_password(text, text), rukna.all_orders(), rukna.clear_trade(),
    rukna.delete_surplus_drug(text), rukna.require_operator() TO rukna_operator;

-- A role per existing account: no login until the operator sets a first password ------------

SET LOCAL client_min_messages = notice;
DO $accounts$
DECLARE
    number text;
    created integer := 0;
BEGIN
    FOR number IN SELECT DISTINCT storeid FROM public.duzozedomydata
                  WHERE storeid ~ '^[0-9]{1,11}$' ORDER BY storeid LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = rukna.member_role(number)) THEN
            BEGIN
                EXECUTE format('CREATE ROLE %I NOLOGIN IN ROLE rukna_member',
                               rukna.member_role(number));
                created := created + 1;
            EXCEPTION WHEN duplicate_object OR unique_violation THEN
                NULL;
            END;
        END IF;
    END LOOP;
    RAISE NOTICE 'member roles created without login: %', created;
END
$accounts$;
SET LOCAL client_min_messages = warning;

-- The report ------------------------------------------------------------------------------------

SET LOCAL client_min_messages = notice;
DO $report$
DECLARE
    members integer;
    with_login integer;
    operators integer;
BEGIN
    SELECT count(*), count(*) FILTER (WHERE r.rolcanlogin) INTO members, with_login
        FROM (SELECT DISTINCT storeid FROM public.duzozedomydata) a
        JOIN pg_roles r ON r.rolname = rukna.member_role(a.storeid);
    SELECT count(*) INTO operators FROM (SELECT DISTINCT storeid FROM public.duzozedomydata) a
        WHERE pg_has_role(rukna.member_role(a.storeid), 'rukna_operator', 'MEMBER')
          AND EXISTS (SELECT 1 FROM pg_roles WHERE rolname = rukna.member_role(a.storeid));
    RAISE NOTICE 'accounts with a member role: % (% can log in, % wait for a first password from the operator)',
        members, with_login, members - with_login;
    RAISE NOTICE 'operators (members of rukna_operator): %', operators;
    IF operators = 0 THEN
        RAISE NOTICE 'no operator yet: GRANT rukna_operator TO rukna_m_<number>';
    END IF;
END
$report$;
SET LOCAL client_min_messages = warning;

COMMIT;
