-- A small marketplace as an older client left it: the four tables from its creation
-- statements (no passhash, no index, no role) and rows of two pharmacies, two
-- warehouses, the operator's account, an older warehouse without a password and a
-- new account with an empty profile.
CREATE TABLE duzozedomydata(storename VARCHAR(30) DEFAULT '' ,password VARCHAR(30)  DEFAULT '' , storeadress VARCHAR(50) DEFAULT '' , storeid VARCHAR(11) DEFAULT ''  , storetype INT DEFAULT '1'  ,mohafaza VARCHAR(30)  DEFAULT ''  ,markaz VARCHAR(30)   DEFAULT '' ,auth INT  default '1' ,activeupto INT  default '1' ,classy INT  default '1' );
CREATE TABLE duzozedoopera(drugname VARCHAR(30)  default '' ,price REAL  default '1' ,diskout REAL  default '1' ,minimum INT  default '1',storeid VARCHAR(11)  default '' , dates INT  default '1' ,storename VARCHAR(30)  default '' , mohafaza VARCHAR(30)  default '' , markaz VARCHAR(30)  default '' ,quant REAL  default '1' ,classy int  default '1' );
CREATE   TABLE   duzozedobuy(   storegomla VARCHAR(70)default ''   , storecut VARCHAR(70) default ''   , datee VARCHAR(12) default '1'   , drugname VARCHAR(70)  default ''  , diskout REAL default '1' , quant REAL default '1' , price REAL default '1' , mohafaza VARCHAR(70) default ''   , markaz VARCHAR(70) default ''   , storeid VARCHAR(11) default ''   , oksaidaly VARCHAR(2) default ''   , okmagzan VARCHAR(2) default ''   , dateelong VARCHAR(12) default '1'  );
 ALTER TABLE duzozedobuy ADD storeidm VARCHAR(11) default '' ;
 ALTER TABLE duzozedobuy ADD oknumber VARCHAR(15) default '0' ;
CREATE   TABLE   duzozedorawakid(   storename VARCHAR(70) default ''   , datee VARCHAR(12) default '1'   , drugname VARCHAR(70)  default ''  , diskout REAL default '1' , quant REAL default '1' , price REAL default '1' , mohafaza VARCHAR(70) default ''   , markaz VARCHAR(70) default ''   , storeid VARCHAR(11) default ''   , expire VARCHAR(6) default ''   , chating VARCHAR(800) default ''  );

-- :prefix is the first seven digits of every account number, so that two suites on one
-- server (roles are the server's, not the database's) never share a member.
INSERT INTO duzozedomydata (storename, password, storeadress, storeid, storetype, mohafaza, markaz) VALUES
  ('صيدلية النور', 'secret1', 'شارع 1', :'prefix' || '001', 1, 'القاهرة', 'مصر الجديدة'),
  ('صيدلية الشفاء', 'secret2', 'شارع 2', :'prefix' || '002', 1, 'القاهرة', 'شبرا'),
  ('مخزن الامل', 'secret3', 'شارع 3', :'prefix' || '003', 2, 'القاهرة', 'مصر الجديدة'),
  ('مخزن السلام', '', 'شارع 4', :'prefix' || '004', 2, 'القاهرة', 'شبرا'),
  ('المسئول', '', '', :'prefix' || '009', 1, 'القاهرة', 'شبرا'),
  ('مخزن قديم', '', '', :'prefix' || '010', 2, 'الجيزة', 'الدقي'),
  ('', '', '', :'prefix' || '011', 1, '', '');
INSERT INTO duzozedoopera (drugname, price, diskout, storeid, dates, storename, mohafaza, markaz, quant) VALUES
  ('بانادول', 20, 10, :'prefix' || '003', 251201, 'مخزن الامل', 'القاهرة', 'مصر الجديدة', 100),
  ('بانادول', 21, 12, :'prefix' || '004', 251201, 'مخزن السلام', 'القاهرة', 'شبرا', 50),
  ('كونجستال', 15, 5, :'prefix' || '003', 251201, 'مخزن الامل', 'القاهرة', 'مصر الجديدة', 30);
INSERT INTO duzozedobuy (storegomla, storecut, datee, drugname, diskout, quant, price, mohafaza, markaz, storeid, dateelong, storeidm, oknumber) VALUES
  ('مخزن الامل', 'صيدلية النور', '251201', 'بانادول', 10, 10, 20, 'القاهرة', 'مصر الجديدة', :'prefix' || '001', '251201100000', :'prefix' || '003', '0'),
  ('مخزن الامل', 'صيدلية الشفاء', '251201', 'بانادول', 10, 5, 20, 'القاهرة', 'شبرا', :'prefix' || '002', '251201100500', :'prefix' || '003', '251201120000'),
  ('مخزن السلام', 'صيدلية الشفاء', '251201', 'بانادول', 12, 7, 21, 'القاهرة', 'شبرا', :'prefix' || '002', '251201101000', :'prefix' || '004', '0'),
  ('مخزن الامل', 'صيدلية النور', '251201', 'كونجستال', 5, 3, 15, 'القاهرة', 'مصر الجديدة', :'prefix' || '001', '251201101500', :'prefix' || '003', '251201130000');
INSERT INTO duzozedorawakid (storename, datee, drugname, quant, price, mohafaza, markaz, storeid, expire) VALUES
  ('صيدلية النور', '251201', 'فولتارين', 4, 30, 'القاهرة', 'مصر الجديدة', :'prefix' || '001', '2706'),
  ('صيدلية الشفاء', '251201', 'اوجمنتين', 2, 80, 'القاهرة', 'شبرا', :'prefix' || '002', '2609');
-- A right that an older deployment gave everybody.
GRANT ALL ON duzozedobuy TO PUBLIC;
