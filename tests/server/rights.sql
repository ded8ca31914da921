-- The rights of every role of a server-enforced marketplace, granted and refused, on every
-- table and function: first as the catalogue states them, then as the server enforces them
-- when each role acts. Run as a superuser on the marketplace of older_marketplace.sql after
-- the set-up; everything happens in one transaction that is rolled back.
\set ON_ERROR_STOP 1
\set ph1 'rukna_m_':prefix'001'
\set ph2 'rukna_m_':prefix'002'
\set wh3 'rukna_m_':prefix'003'
\set wh4 'rukna_m_':prefix'004'
\set op 'rukna_m_':prefix'009'
\set old 'rukna_m_':prefix'010'
\set fresh 'rukna_m_':prefix'011'
\set guest 'rukna_guest'
-- A SCRAM verifier (of the password "kalima-sirr"), as a desk computes it.
\set verifier 'SCRAM-SHA-256$4096:cnVrbmEtdGVzdC1zYWx0IQ==$vv34ypvPjgAYo56DTo6MTw79YkbGUMhxJ8+CuFGRo8A=:ZQB0waKi5C4HGRtVFDL6XApGDLvU+pz6+q1lHLpnieE='

BEGIN;

-- The logins of this test: the operator's account joins rukna_operator, and every account but
-- the older one ("old") can log in.
GRANT rukna_operator TO :"op";
ALTER ROLE :"ph1" LOGIN;
ALTER ROLE :"ph2" LOGIN;
ALTER ROLE :"wh3" LOGIN;
ALTER ROLE :"wh4" LOGIN;
ALTER ROLE :"op" LOGIN;
ALTER ROLE :"fresh" LOGIN;

-- Statements as another role: the session user changes (the server tells members apart by
-- it) and changes back, also when the statement fails.
CREATE FUNCTION pg_temp.act(who text, statement text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    EXECUTE format('SET SESSION AUTHORIZATION %I', who);
    BEGIN
        EXECUTE statement;
    EXCEPTION WHEN OTHERS THEN
        RESET SESSION AUTHORIZATION;
        RAISE;
    END;
    RESET SESSION AUTHORIZATION;
END
$$;
-- How many rows a statement changed, acting as another role.
CREATE FUNCTION pg_temp.changed(who text, statement text) RETURNS integer LANGUAGE plpgsql AS $$
DECLARE
    n integer;
BEGIN
    EXECUTE format('SET SESSION AUTHORIZATION %I', who);
    BEGIN
        EXECUTE statement;
        GET DIAGNOSTICS n = ROW_COUNT;
    EXCEPTION WHEN OTHERS THEN
        RESET SESSION AUTHORIZATION;
        RAISE;
    END;
    RESET SESSION AUTHORIZATION;
    RETURN n;
END
$$;
-- The first value of a query, as text, acting as another role.
CREATE FUNCTION pg_temp.answer(who text, query text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
    result text;
BEGIN
    EXECUTE format('SET SESSION AUTHORIZATION %I', who);
    BEGIN
        EXECUTE query INTO result;
    EXCEPTION WHEN OTHERS THEN
        RESET SESSION AUTHORIZATION;
        RAISE;
    END;
    RESET SESSION AUTHORIZATION;
    RETURN result;
END
$$;

SELECT no_plan();

-- Roles ----------------------------------------------------------------------------------------

SELECT is(rolcanlogin, false, rolname || ' cannot log in') FROM pg_roles
    WHERE rolname IN ('rukna_owner', 'rukna_member', 'rukna_operator', :'old') ORDER BY rolname;
SELECT is(rolcanlogin, true, 'rukna_guest logs in') FROM pg_roles WHERE rolname = 'rukna_guest';
SELECT ok(rolcreaterole AND NOT rolsuper, 'rukna_owner creates roles and is no superuser')
    FROM pg_roles WHERE rolname = 'rukna_owner';
SELECT ok(NOT rolcreaterole AND NOT rolsuper AND NOT rolbypassrls AND NOT rolcreatedb,
          rolname || ' has no power of its own') FROM pg_roles
    WHERE rolname IN ('rukna_member', 'rukna_operator', 'rukna_guest', :'ph1', :'wh3', :'op', :'old')
    ORDER BY rolname;
SELECT is_member_of('rukna_member', ARRAY[:'ph1', :'ph2', :'wh3', :'wh4', :'op', :'old', :'fresh'],
                    'every account has a member role');
SELECT isnt_member_of('rukna_member', 'rukna_guest', 'the guest is no member');
SELECT is_member_of('rukna_operator', :'op', 'the operator''s account is an operator');
SELECT isnt_member_of('rukna_operator', ARRAY[:'ph1', :'wh3'], 'members are no operators');
SELECT isnt_member_of('rukna_owner', ARRAY[:'ph1', :'op', 'rukna_guest'], 'no login owns the tables');

SELECT table_owner_is('public', t, 'rukna_owner', t || ' belongs to rukna_owner')
    FROM unnest(ARRAY['duzozedomydata', 'duzozedoopera', 'duzozedobuy', 'duzozedorawakid']) t;
SELECT is((SELECT count(DISTINCT o.drugname)::int FROM duzozedoopera o
           JOIN rukna.drug_names n ON n.name = o.drugname AND n.folded = rukna_fold(o.drugname)),
          (SELECT count(DISTINCT drugname)::int FROM duzozedoopera),
          'the set-up put every name the older offers carry in the dictionary, folded');
SELECT ok(relrowsecurity AND relforcerowsecurity, relname || ': row-level security, forced')
    FROM pg_class WHERE oid IN ('public.duzozedomydata'::regclass, 'public.duzozedoopera'::regclass,
                                'public.duzozedobuy'::regclass, 'public.duzozedorawakid'::regclass)
    ORDER BY relname;
SELECT has_column('public', 'duzozedomydata', 'passhash', 'the older accounts table has passhash');
SELECT has_index('public', 'duzozedoopera', 'ix_offers_governorate_discount', 'indexes are in place');

-- Rights in the catalogue: table, column and function, per role --------------------------------

SELECT table_privs_are('public', t, r, p, r || ' on ' || t)
FROM (VALUES
    ('duzozedomydata', 'rukna_member', '{}'::text[]),
    ('duzozedoopera', 'rukna_member', '{SELECT,INSERT,DELETE}'),
    ('duzozedobuy', 'rukna_member', '{SELECT,DELETE}'),
    ('duzozedorawakid', 'rukna_member', '{SELECT,INSERT,DELETE}'),
    ('duzozedomydata', :'ph1', '{}'),
    ('duzozedoopera', :'wh3', '{SELECT,INSERT,DELETE}'),
    ('duzozedobuy', :'op', '{SELECT,DELETE}'),
    ('duzozedorawakid', :'old', '{SELECT,INSERT,DELETE}'),
    ('duzozedomydata', 'rukna_operator', '{}'),
    ('duzozedoopera', 'rukna_operator', '{}'),
    ('duzozedobuy', 'rukna_operator', '{}'),
    ('duzozedorawakid', 'rukna_operator', '{}'),
    ('duzozedomydata', 'rukna_guest', '{}'),
    ('duzozedoopera', 'rukna_guest', '{}'),
    ('duzozedobuy', 'rukna_guest', '{}'),
    ('duzozedorawakid', 'rukna_guest', '{}')) AS cases(t, r, p);

SELECT column_privs_are('public', t, c, r, p, r || ' on ' || t || '.' || c)
FROM (VALUES
    ('duzozedomydata', 'storename', '{SELECT,UPDATE}'::text[]),
    ('duzozedomydata', 'password', '{}'),
    ('duzozedomydata', 'storeadress', '{SELECT,UPDATE}'),
    ('duzozedomydata', 'storeid', '{SELECT}'),
    ('duzozedomydata', 'storetype', '{SELECT}'),
    ('duzozedomydata', 'mohafaza', '{SELECT,UPDATE}'),
    ('duzozedomydata', 'markaz', '{SELECT,UPDATE}'),
    ('duzozedomydata', 'auth', '{SELECT}'),
    ('duzozedomydata', 'activeupto', '{SELECT}'),
    ('duzozedomydata', 'classy', '{SELECT}'),
    ('duzozedomydata', 'passhash', '{}'),
    ('duzozedoopera', 'storeid', '{SELECT,INSERT}'),
    ('duzozedoopera', 'quant', '{SELECT,INSERT,UPDATE}'),
    ('duzozedobuy', 'quant', '{SELECT}'),
    ('duzozedobuy', 'storeid', '{SELECT}'),
    ('duzozedobuy', 'storeidm', '{SELECT}'),
    ('duzozedobuy', 'oksaidaly', '{SELECT,UPDATE}'),
    ('duzozedobuy', 'okmagzan', '{SELECT,UPDATE}'),
    ('duzozedobuy', 'oknumber', '{SELECT,UPDATE}'),
    ('duzozedorawakid', 'chating', '{SELECT,INSERT}')) AS cases(t, c, p),
    unnest(ARRAY[:'ph1', :'wh3']) AS r;

SELECT function_privs_are('rukna', f, a, r, CASE WHEN r = ANY (allowed) THEN '{EXECUTE}'::text[] ELSE '{}' END,
                          r || ' on rukna.' || f)
FROM (VALUES
    ('member_status', '{text}'::text[], '{rukna_guest}'::text[]),
    ('register_member', '{text,text}', '{rukna_guest}'),
    ('reserved_quantity', '{text,text}', '{rukna_member}'),
    ('place_order', '{text,text,real,real,real,text,text}', '{rukna_member}'),
    ('reserve_surplus', '{text,text}', '{rukna_member}'),
    ('set_member_field', '{text,text,text}', '{rukna_operator}'),
    ('delete_member', '{text}', '{rukna_operator}'),
    ('set_member_password', '{text,text}', '{rukna_operator}'),
    ('all_orders', '{}', '{rukna_operator}'),
    ('clear_trade', '{}', '{rukna_operator}'),
    ('delete_surplus_drug', '{text}', '{rukna_operator}')) AS cases(f, a, allowed),
    unnest(ARRAY['rukna_guest', 'rukna_member', 'rukna_operator']) AS r;
-- A member login inherits its groups' rights, and no more.
SELECT function_privs_are('rukna', 'clear_trade', '{}', :'ph1', '{}', 'a pharmacy cannot clear the trade');
SELECT function_privs_are('rukna', 'clear_trade', '{}', :'op', '{EXECUTE}', 'the operator can');
SELECT function_privs_are('rukna', 'register_member', '{text,text}', :'ph1', '{}', 'a member cannot register others');
SELECT ok(p.prosecdef AND p.proconfig::text LIKE '%search_path=%', 'rukna.' || p.proname || ': definer, fixed path')
    FROM pg_proc p WHERE p.pronamespace = 'rukna'::regnamespace AND p.prosecdef ORDER BY p.proname;
SELECT is(pg_get_userbyid(p.proowner), 'rukna_owner', 'rukna.' || p.proname || ' belongs to rukna_owner')
    FROM pg_proc p WHERE p.pronamespace = 'rukna'::regnamespace ORDER BY p.proname;
SELECT schema_privs_are('public', r, '{USAGE}', r || ' creates nothing in public')
    FROM unnest(ARRAY['rukna_member', 'rukna_guest', :'ph1']) r;
SELECT schema_privs_are('rukna', r, '{USAGE}', r || ' creates nothing in rukna')
    FROM unnest(ARRAY['rukna_member', 'rukna_guest']) r;
SELECT database_privs_are(current_database(), r, '{CONNECT}', r || ': no temporary tables')
    FROM unnest(ARRAY['rukna_member', 'rukna_guest']) r;

-- The guest ----------------------------------------------------------------------------------

SELECT throws_ok(format($$SELECT pg_temp.act('rukna_guest', 'SELECT count(*) FROM %s')$$, t), '42501',
                 NULL, 'the guest cannot read ' || t)
    FROM unnest(ARRAY['duzozedomydata', 'duzozedoopera', 'duzozedobuy', 'duzozedorawakid']) t;
SELECT is(pg_temp.answer('rukna_guest', format($$SELECT rukna.member_status(%L)$$, n)), s,
          'the guest looks up ' || n)
    FROM (VALUES (:'prefix' || '001', 'active'), (:'prefix' || '010', 'no_login'),
                 (:'prefix' || '999', 'unknown')) AS cases(n, s);
SELECT is(pg_temp.answer('rukna_guest', format($$SELECT rukna.register_member(%L, %L)$$, n, v)), s, d)
    FROM (VALUES (:'prefix' || '500', :'verifier', 'registered', 'a new number registers'),
                 (:'prefix' || '500', :'verifier', 'taken', 'a number registers once'),
                 (:'prefix' || '010', :'verifier', 'taken', 'an older account is not claimed by registering'),
                 (:'prefix' || '501', 'kalima-sirr', 'invalid', 'a password in clear is refused'),
                 ('0' || :'prefix' || '502', :'verifier', 'invalid', 'a number with a leading zero is refused'),
                 ('1 OR 1=1', :'verifier', 'invalid', 'a number that is no number is refused'))
         AS cases(n, v, s, d);
SELECT is((SELECT rolcanlogin FROM pg_roles WHERE rolname = 'rukna_m_' || :'prefix' || '500'), true,
          'the registered number logs in');
SELECT is((SELECT count(*)::int FROM duzozedomydata WHERE storeid = :'prefix' || '500'), 1,
          'the registered number has its account row');
SELECT is_member_of('rukna_member', 'rukna_m_' || :'prefix' || '500', 'the registered number is a member');
SELECT throws_ok(format($$SELECT pg_temp.act('rukna_guest', %L)$$, s), '42501', NULL, 'the guest cannot ' || d)
    FROM (VALUES ('SELECT rukna.place_order(''1'', ''x'', 1, 1, 1, ''251201'', ''251201100000'')', 'order'),
                 ('SELECT rukna.reserved_quantity(''1'', ''x'')', 'read a reserved quantity'),
                 ('SELECT rukna.clear_trade()', 'clear the trade'),
                 ('CREATE TABLE public.x (a int)', 'create a table'),
                 ('CREATE ROLE intruder', 'create a role')) AS cases(s, d);

-- A pharmacy ---------------------------------------------------------------------------------

SELECT is(pg_temp.answer(:'ph1', 'SELECT count(*) FROM duzozedomydata'), '8', 'a pharmacy reads every account');
SELECT throws_ok(format($$SELECT pg_temp.act(%L, 'SELECT %s FROM duzozedomydata')$$, :'ph1', c), '42501',
                 NULL, 'a pharmacy cannot read ' || c)
    FROM unnest(ARRAY['password', 'passhash', '*']) c;
SELECT throws_ok(format($$SELECT pg_temp.act(%L, %L)$$, :'ph1', s), e, NULL, 'a pharmacy cannot ' || d)
    FROM (VALUES
        (format('UPDATE duzozedomydata SET storetype = 2 WHERE storeid = %L', :'prefix' || '001'), '42501', 'make itself a warehouse'),
        (format('UPDATE duzozedomydata SET storename = ''x'' WHERE storeid = %L', :'prefix' || '001'), '42501', 'rename itself'),
        (format('UPDATE duzozedomydata SET mohafaza = ''الجيزة'' WHERE storeid = %L', :'prefix' || '001'), '42501', 'move to another governorate'),
        ('INSERT INTO duzozedomydata (storeid) VALUES (''77'')', '42501', 'add an account'),
        (format('INSERT INTO duzozedoopera (drugname, storeid, quant) VALUES (''x'', %L, 9)', :'prefix' || '001'), '42501', 'publish an offer'),
        (format('INSERT INTO duzozedobuy (drugname, storeid, storeidm, quant) VALUES (''بانادول'', %L, %L, 1)', :'prefix' || '001', :'prefix' || '003'), '42501', 'insert an order line directly'),
        (format('UPDATE duzozedobuy SET quant = 999 WHERE storeid = %L', :'prefix' || '001'), '42501', 'change the quantity of its line'),
        (format('UPDATE duzozedobuy SET okmagzan = ''ok'' WHERE storeid = %L', :'prefix' || '001'), '42501', 'set the executed mark of its line'),
        (format('UPDATE duzozedobuy SET oknumber = ''251202000000'' WHERE storeid = %L', :'prefix' || '001'), '42501', 'prepare its own line'),
        (format('UPDATE duzozedobuy SET oksaidaly = ''xx'' WHERE storeid = %L', :'prefix' || '001'), '42501', 'write another arrival mark than ok'),
        ('UPDATE duzozedorawakid SET chating = ''x''', '42501', 'write a reservation text directly'),
        (format('INSERT INTO duzozedorawakid (drugname, storeid) VALUES (''x'', %L)', :'prefix' || '002'), '42501', 'post under another account'),
        (format('INSERT INTO duzozedorawakid (drugname, storeid, chating) VALUES (''x'', %L, ''reserved'')', :'prefix' || '001'), '42501', 'post with reservations already in'),
        ('DELETE FROM duzozedomydata', '42501', 'delete accounts'),
        ('TRUNCATE duzozedobuy', '42501', 'truncate the order lines'),
        ('DROP TABLE duzozedoopera', '42501', 'drop a table'),
        ('ALTER TABLE duzozedobuy DISABLE ROW LEVEL SECURITY', '42501', 'switch the policies off'),
        ('CREATE TABLE public.x (a int)', '42501', 'create a table'),
        ('CREATE TEMP TABLE x (a int)', '42501', 'create a temporary table'),
        ('CREATE ROLE intruder', '42501', 'create a role'),
        ('SET ROLE rukna_owner', '42501', 'become the owner'),
        ('SELECT rukna.clear_trade()', '42501', 'clear the trade'),
        ('SELECT * FROM rukna.all_orders()', '42501', 'list all orders'),
        (format('SELECT rukna.set_member_field(%L, ''storetype'', ''2'')', :'prefix' || '001'), '42501', 'change an account type'),
        (format('SELECT rukna.set_member_password(%L, %L)', :'prefix' || '003', :'verifier'), '42501', 'set a password'),
        (format('SELECT rukna.delete_member(%L)', :'prefix' || '003'), '42501', 'delete an account'),
        ('SELECT rukna.delete_surplus_drug(''اوجمنتين'')', '42501', 'delete another''s posting as operator'),
        (format('SELECT rukna.register_member(''5'', %L)', :'verifier'), '42501', 'register a number'))
    AS cases(s, e, d);
SELECT is(pg_temp.changed(:'ph1', s), 0, 'a pharmacy changes nothing of others: ' || d)
    FROM (VALUES
        (format('UPDATE duzozedomydata SET storeadress = ''x'' WHERE storeid = %L', :'prefix' || '002'), 'another''s address'),
        ('UPDATE duzozedobuy SET oksaidaly = ''ok'' WHERE storeid <> rukna.member_number()', 'another''s arrival mark'),
        ('DELETE FROM duzozedobuy WHERE storeid <> rukna.member_number()', 'another''s lines'),
        (format('DELETE FROM duzozedobuy WHERE storeid = %L AND oknumber <> ''0''', :'prefix' || '001'), 'its own prepared line'),
        ('DELETE FROM duzozedoopera', 'the offers'),
        (format('DELETE FROM duzozedorawakid WHERE storeid = %L', :'prefix' || '002'), 'another''s posting')) AS cases(s, d);
SELECT is(pg_temp.answer(:'ph1', 'SELECT string_agg(storeid || ''>'' || storeidm, '','' ORDER BY dateelong) FROM duzozedobuy'),
          :'prefix' || '001>' || :'prefix' || '003,' || :'prefix' || '001>' || :'prefix' || '003',
          'a pharmacy reads its own lines only');
SELECT is(pg_temp.answer(:'ph1', format($$SELECT rukna.reserved_quantity(%L, 'بانادول')$$, :'prefix' || '003')),
          '15', 'the reserved quantity counts every pharmacy''s lines');
SELECT is(pg_temp.answer(:'ph1', format($$SELECT rukna.reserved_quantity(%L, 'لا يوجد')$$, :'prefix' || '003')),
          NULL, 'nothing ordered reserves nothing');
SELECT is(pg_temp.changed(:'ph1', format('UPDATE duzozedobuy SET oksaidaly = ''ok'' WHERE storeid = %L', :'prefix' || '001')),
          2, 'a pharmacy marks its own lines as arrived');
SELECT is(pg_temp.changed(:'ph1', format('UPDATE duzozedomydata SET storeadress = ''شارع 9'' WHERE storeid = %L', :'prefix' || '001')),
          1, 'a pharmacy changes its own address');
SELECT is(pg_temp.changed(:'fresh', format('UPDATE duzozedomydata SET storename = ''صيدلية جديدة'', mohafaza = ''القاهرة'', markaz = ''شبرا'' WHERE storeid = %L', :'prefix' || '011')),
          1, 'a new member fills its empty profile');
SELECT throws_ok(format('SELECT pg_temp.act(%L, %L)', :'fresh', format('UPDATE duzozedomydata SET storename = ''صيدلية اخرى'' WHERE storeid = %L', :'prefix' || '011')),
                 '42501', NULL, 'and then cannot rename itself');

-- Placing an order at the price and discount shown, against the server's stock.
SELECT is(pg_temp.answer(:'ph1', format($$SELECT rukna.place_order(%L, 'بانادول', %s, 20, 10, '251202', '251202090000')$$, :'prefix' || '003', q)), s, d)
    FROM (VALUES ('96', 'short_stock', 'its own basket line counts once: 5 + 96 > 100'),
                 ('95', 'placed', 'the basket line is replaced: 5 + 95 = 100'),
                 ('0', 'invalid', 'a zero quantity is refused'),
                 ('-5', 'invalid', 'a negative quantity is refused')) AS cases(q, s, d);
SELECT is(pg_temp.answer(:'ph2', format($$SELECT rukna.place_order(%L, 'بانادول', 1, 20, 10, '251202', '251202090000')$$, :'prefix' || '003')),
          'short_stock', 'another pharmacy cannot over-reserve the offer');
SELECT is(pg_temp.answer(:'ph1', format($$SELECT rukna.place_order(%L, 'بانادول', 1, %s, %s, '251202', '251202090000')$$, :'prefix' || '004', p, k)), s, d)
    FROM (VALUES ('21', '12', 'placed', 'the price and discount shown'),
                 ('20', '12', 'changed', 'a price that changed is refused'),
                 ('21', '15', 'changed', 'a discount that changed is refused')) AS cases(p, k, s, d);
SELECT is(pg_temp.answer(:'ph1', format($$SELECT storecut || '|' || storegomla || '|' || quant FROM duzozedobuy WHERE storeidm = %L AND drugname = 'بانادول' AND oknumber = '0'$$, :'prefix' || '003')),
          'صيدلية النور|مخزن الامل|95', 'the line carries the names the server holds, one basket line');
SELECT is(pg_temp.answer(:'wh3', format($$SELECT rukna.place_order(%L, 'بانادول', 1, 21, 12, '251202', '251202090000')$$, :'prefix' || '004')),
          'not_pharmacy', 'a warehouse does not order');

-- Surplus reservations through the server only.
SELECT is(pg_temp.answer(:'ph1', format($$SELECT rukna.reserve_surplus(%L, 'اوجمنتين')$$, :'prefix' || '002')), s, d)
    FROM (VALUES ('reserved', 'a reservation is appended'), ('already', 'and counted once')) AS cases(s, d);
SELECT is(pg_temp.answer(:'ph1', format($$SELECT rukna.reserve_surplus(%L, 'فولتارين')$$, :'prefix' || '001')),
          'own', 'its own posting is not reserved');
SELECT is((SELECT chating::text FROM duzozedorawakid WHERE drugname = 'اوجمنتين'),
          E'\r\nصيدلية النور  -  ' || :'prefix' || '001', 'the entry names the reserving member as the server knows it');
SELECT is(pg_temp.changed(:'ph1', format($$INSERT INTO duzozedorawakid (drugname, storeid, storename, mohafaza) VALUES ('بروفين', %L, 'صيدلية النور', 'القاهرة')$$, :'prefix' || '001')),
          1, 'a member posts its own surplus');
SELECT is(pg_temp.changed(:'ph1', format($$DELETE FROM duzozedorawakid WHERE storeid = %L AND drugname = 'بروفين'$$, :'prefix' || '001')),
          1, 'and deletes it');
SELECT is(pg_temp.changed(:'ph1', format($$DELETE FROM duzozedobuy WHERE storeid = %L AND oknumber = '0'$$, :'prefix' || '001')),
          2, 'a pharmacy deletes its own basket lines');

-- A warehouse --------------------------------------------------------------------------------

SELECT is(pg_temp.answer(:'wh3', 'SELECT string_agg(DISTINCT storeidm, '','') FROM duzozedobuy'), :'prefix' || '003',
          'a warehouse reads the lines addressed to it only');
SELECT throws_ok(format($$SELECT pg_temp.act(%L, %L)$$, :'wh3', s), '42501', NULL, 'a warehouse cannot ' || d)
    FROM (VALUES
        (format('INSERT INTO duzozedoopera (drugname, storeid, quant) VALUES (''x'', %L, 9)', :'prefix' || '004'), 'publish for another warehouse'),
        (format('UPDATE duzozedobuy SET oksaidaly = ''ok'' WHERE storeidm = %L', :'prefix' || '003'), 'set a pharmacy''s arrival mark'),
        (format('UPDATE duzozedobuy SET oknumber = ''251203000000'' WHERE storeidm = %L AND oknumber <> ''0''', :'prefix' || '003'), 'renumber a prepared batch'),
        (format('UPDATE duzozedobuy SET price = 1 WHERE storeidm = %L', :'prefix' || '003'), 'change a line''s price'),
        (format('UPDATE duzozedobuy SET storeidm = %L WHERE storeidm = %L', :'prefix' || '004', :'prefix' || '003'), 'readdress a line'))
    AS cases(s, d);
SELECT is(pg_temp.changed(:'wh3', s), n, d)
    FROM (VALUES
        (format('UPDATE duzozedoopera SET quant = 0 WHERE storeid = %L', :'prefix' || '004'), 0, 'a warehouse changes no other''s offer'),
        (format('DELETE FROM duzozedoopera WHERE storeid = %L', :'prefix' || '004'), 0, 'nor deletes one'),
        (format('UPDATE duzozedobuy SET okmagzan = ''ok'' WHERE storeidm = %L', :'prefix' || '004'), 0, 'nor marks another''s lines'),
        (format('UPDATE duzozedoopera SET quant = 80 WHERE storeid = %L AND drugname = ''كونجستال''', :'prefix' || '003'), 1, 'a warehouse changes its own stock'),
        (format('INSERT INTO duzozedoopera (drugname, storeid, quant) VALUES (''بروفين'', %L, 9)', :'prefix' || '003'), 1, 'and publishes its own offer'),
        (format('UPDATE duzozedobuy SET okmagzan = ''ok'' WHERE storeidm = %L', :'prefix' || '003'), 2, 'and marks its lines executed'),
        (format('UPDATE duzozedobuy SET oknumber = ''251203000000'' WHERE storeidm = %L AND oknumber = ''0''', :'prefix' || '003'), 0, 'the basket line is gone: nothing to prepare'))
    AS cases(s, n, d);
SELECT is(pg_temp.changed(:'wh4', format('UPDATE duzozedobuy SET oknumber = ''251203000000'' WHERE storeidm = %L AND oknumber = ''0''', :'prefix' || '004')),
          1, 'a warehouse prepares the new line addressed to it');
SELECT is(pg_temp.changed(:'ph1', 'UPDATE duzozedoopera SET quant = 1'), 0, 'a pharmacy changes no offer');

-- A member without a login -------------------------------------------------------------------

SELECT is(pg_temp.answer('rukna_guest', format($$SELECT rukna.member_status(%L)$$, :'prefix' || '010')), 'no_login',
          'an older account waits for the operator');

-- The operator -------------------------------------------------------------------------------

SELECT is(pg_temp.answer(:'op', 'SELECT count(*) FROM rukna.all_orders()'), '3', 'the operator lists every order line');
SELECT is(pg_temp.answer(:'op', 'SELECT count(*) FROM duzozedobuy'), '0', 'but reads no line directly');
SELECT is(pg_temp.answer(:'op', format($$SELECT rukna.set_member_password(%L, %L)$$, :'prefix' || '010', :'verifier')), 'true',
          'the operator gives an older account its first password');
SELECT is((SELECT rolcanlogin FROM pg_roles WHERE rolname = :'old'), true, 'which then logs in');
SELECT is((SELECT rolpassword FROM pg_authid WHERE rolname = :'old'), :'verifier', 'with the verifier, stored as sent');
SELECT is(pg_temp.answer(:'op', format($$SELECT rukna.set_member_password(%L, 'kalima-sirr')$$, :'prefix' || '010')), 'false',
          'a password in clear is refused');
SELECT is(pg_temp.answer(:'op', format($$SELECT rukna.set_member_field(%L, 'storetype', '2')$$, :'prefix' || '001')), 'true',
          'the operator makes a pharmacy a warehouse');
SELECT throws_ok(format($$SELECT pg_temp.act(%L, %L)$$, :'op', format($$SELECT rukna.set_member_field(%L, 'storetype', '3')$$, :'prefix' || '001')),
                 '22023', NULL, 'but to no third type');
SELECT throws_ok(format($$SELECT pg_temp.act(%L, %L)$$, :'op', format($$SELECT rukna.set_member_field(%L, 'passhash', 'x')$$, :'prefix' || '001')),
                 '22023', NULL, 'and changes no other column');
SELECT is(pg_temp.answer(:'op', format($$SELECT rukna.set_member_field(%L, 'storename', 'صيدلية النور الجديدة')$$, :'prefix' || '001')), 'true',
          'the operator renames a member');
SELECT is(pg_temp.answer(:'op', format($$SELECT rukna.delete_member(%L)$$, :'prefix' || '002')), 'true', 'the operator deletes an account');
SELECT hasnt_role(:'ph2', 'and its login with it');
SELECT is((SELECT count(*)::int FROM duzozedobuy WHERE storeid = :'prefix' || '002'), 2, 'its lines stay');
SELECT is(pg_temp.answer(:'op', $$SELECT rukna.delete_surplus_drug('فولتارين')$$), '1', 'the operator deletes a drug from the board');
SELECT lives_ok(format($$SELECT pg_temp.act(%L, 'SELECT rukna.clear_trade()')$$, :'op'), 'the operator clears the trade');
SELECT is((SELECT count(*)::int FROM duzozedobuy) + (SELECT count(*)::int FROM duzozedoopera), 0,
          'no order line and no offer stay');
SELECT is((SELECT count(*)::int FROM duzozedomydata), 7, 'the accounts stay');
SELECT throws_ok(format($$SELECT pg_temp.act(%L, 'DROP TABLE duzozedobuy')$$, :'op'), '42501', NULL,
                 'the operator drops no table either');

-- Announcements of changed order lines: a warehouse learns its own channel only -----------------

SELECT function_privs_are('rukna', f, a, r,
                          CASE WHEN f = 'order_channel' AND r = 'rukna_member' THEN '{EXECUTE}'::text[] ELSE '{}' END,
                          r || ' on rukna.' || f)
FROM (VALUES ('order_channel', '{}'::text[]), ('order_channel_of', '{text}'), ('notify_order_lines', '{}'))
         AS cases(f, a),
    unnest(ARRAY['rukna_guest', 'rukna_member', 'rukna_operator']) AS r;
SELECT table_privs_are('rukna', 'channel_secret', r, '{}', r || ' cannot read the channels'' secret')
    FROM unnest(ARRAY['rukna_guest', 'rukna_member', 'rukna_operator', :'wh3']) r;
SELECT throws_ok(format($$SELECT pg_temp.act(%L, %L)$$, :'wh3', s), '42501', NULL, 'a warehouse cannot ' || d)
    FROM (VALUES ('SELECT secret FROM rukna.channel_secret', 'read the channels'' secret'),
                 (format('SELECT rukna.order_channel_of(%L)', :'prefix' || '004'),
                  'name another warehouse''s channel')) AS cases(s, d);
SELECT throws_ok($$SELECT pg_temp.act('rukna_guest', 'SELECT rukna.order_channel()')$$, '42501', NULL,
                 'the guest has no channel');
SELECT matches(pg_temp.answer(:'wh3', 'SELECT rukna.order_channel()'), '^rukna_o_[0-9a-f]{40}$',
               'a warehouse learns its channel, which does not hold its number');
SELECT isnt(pg_temp.answer(:'wh3', 'SELECT rukna.order_channel()'),
            pg_temp.answer(:'wh4', 'SELECT rukna.order_channel()'), 'each warehouse has a channel of its own');
SELECT is(pg_temp.answer(:'wh3', 'SELECT rukna.order_channel()'), rukna.order_channel_of(:'prefix' || '003'),
          'the one its order lines are announced on');
SELECT trigger_is('public', 'duzozedobuy', 'order_lines_notify', 'rukna', 'notify_order_lines',
                  'changes of order lines are announced on the secret channels');
SELECT hasnt_function('public', 'rukna_notify_order_lines', 'and on no channel anyone can name');

-- The names' dictionary: members read it, only the owner's trigger writes it -------------------

SELECT table_privs_are('rukna', 'drug_names', r,
                       CASE WHEN r = 'rukna_member' THEN '{SELECT}'::text[] ELSE '{}' END,
                       r || ' on rukna.drug_names')
    FROM unnest(ARRAY['rukna_guest', 'rukna_member', 'rukna_operator']) r;
SELECT function_privs_are('rukna', 'note_drug_names', '{}', r, '{}', r || ' on rukna.note_drug_names')
    FROM unnest(ARRAY['rukna_guest', 'rukna_member', 'rukna_operator']) r;
SELECT trigger_is('public', 'duzozedoopera', t, 'rukna', 'note_drug_names', t || ' keeps the dictionary')
    FROM unnest(ARRAY['offers_drug_names_insert', 'offers_drug_names_update']) t;
SELECT hasnt_table('public', 'rukna_drug_names', 'no shared-login dictionary stays beside it');
SELECT lives_ok(format($$SELECT pg_temp.act(%L, %L)$$, :'wh3',
                       format('INSERT INTO duzozedoopera (drugname, storeid, quant) VALUES (''إبيمول ٥٠٠'', %L, 9)',
                              :'prefix' || '003')),
                'a warehouse publishes a name the marketplace did not have');
SELECT is(pg_temp.answer(:'ph1', $$SELECT folded FROM rukna.drug_names WHERE name = 'إبيمول ٥٠٠'$$), 'ابيمول 500',
          'every member finds it in the dictionary, folded');
SELECT throws_ok($$SELECT pg_temp.act('rukna_guest', 'SELECT count(*) FROM rukna.drug_names')$$, '42501', NULL,
                 'the guest reads no name');
SELECT throws_ok(format($$SELECT pg_temp.act(%L, %L)$$, :'wh3', s), '42501', NULL, 'a warehouse cannot ' || d)
    FROM (VALUES ('INSERT INTO rukna.drug_names VALUES (''x'', ''x'')', 'add a name of its own'),
                 ('UPDATE rukna.drug_names SET folded = ''x''', 'change a folded name'),
                 ('DELETE FROM rukna.drug_names', 'delete the names')) AS cases(s, d);

SELECT * FROM finish();
ROLLBACK;
