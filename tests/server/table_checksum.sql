-- One checksum of every row of the four tables (the columns an older client made), in a
-- fixed order.
SELECT md5(string_agg(t, E'\n' ORDER BY t)) FROM (
    SELECT 'a' || row(storename, password, storeadress, storeid, storetype, mohafaza, markaz, auth,
                      activeupto, classy)::text AS t FROM duzozedomydata
    UNION ALL SELECT 'o' || row(o.*)::text FROM duzozedoopera o
    UNION ALL SELECT 'b' || row(b.*)::text FROM duzozedobuy b
    UNION ALL SELECT 's' || row(s.*)::text FROM duzozedorawakid s) rows;
