-- Bibliographic parameters the client loads at login: the index groups that
-- make up each search, the display groups behind the display items, the
-- subfields that form a title, and the words and characters searches ignore.
--
-- marc_type_id: 0 CN, 1 US, 2 CN authority, 3 US authority records.
-- use_type: 0 search groups, 1 display groups.
--
-- Display groups are read in group-code order; the display items of the
-- client take them by position (row = position - 1): item 0 the title (CN/US
-- from title_field; authority records the 2nd group), item 1 the 3rd group
-- (author), item 2 all values of the 5th (ISBN), item 3 the 9th (publisher),
-- item 4 all values of the 8th, item 5 the 4th, item 6 the 10th, item 7 the
-- 7th, item 8 the 11th, items 10-13 the 2nd to 5th. The lending grids name
-- items in LT_book.ini, so keep the positions when adding groups.
--
-- Search groups: the group codes are those of marc_idx.marc_idx_grp ('02'
-- title, '03' author, '05' ISBN, '09' publisher ...); stopword_flag 1 makes a
-- search in the group drop stop words (the loader indexes those groups the
-- same way, so that prefixes match).

insert into marc_idx_para (marc_idx_grp, marc_idx_grp_name, stopword_flag, marc_field, marc_type_id, use_type) values
  -- CN search groups
  ('02', '题名',     1, '200a,200e,200i,517a,225a,4611200a', 0, 0),
  ('03', '责任者',   0, '701a,702a,711a,712a,200f,200g',     0, 0),
  ('04', '主题词',   0, '606a,606x,600a,601a',               0, 0),
  ('05', 'ISBN',     0, '010a',                              0, 0),
  ('06', '分类号',   0, '690a',                              0, 0),
  ('07', '丛编',     1, '225a,4611200a',                     0, 0),
  ('09', '出版者',   0, '210c',                              0, 0),
  -- US search groups
  ('02', 'Title',     1, '245a,245b,246a,740a',              1, 0),
  ('03', 'Author',    0, '100a,110a,700a,710a,245c',         1, 0),
  ('04', 'Subject',   0, '650a,600a,610a',                   1, 0),
  ('05', 'ISBN',      0, '020a',                             1, 0),
  ('06', 'Class no.', 0, '050a,082a',                        1, 0),
  ('07', 'Series',    1, '490a,440a',                        1, 0),
  ('09', 'Publisher', 0, '260b',                             1, 0),
  -- authority search groups
  ('01', '标目',     0, '200a,210a',                         2, 0),
  ('01', 'Heading',  0, '100a,110a',                         3, 0),
  -- CN display groups
  ('01', '题名与责任者', 0, '200',                       0, 1),
  ('02', '题名',         0, '200a',                      0, 1),
  ('03', '责任者',       0, '701a,702a,711a,712a,200f',  0, 1),
  ('04', '版本',         0, '205a',                      0, 1),
  ('05', 'ISBN',         0, '010a',                      0, 1),
  ('06', '丛编',         0, '225a,4611200a',             0, 1),
  ('07', '出版地',       0, '210a',                      0, 1),
  ('08', '主题词',       0, '606a',                      0, 1),
  ('09', '出版者',       0, '210c',                      0, 1),
  ('10', '出版年',       0, '210d',                      0, 1),
  ('11', '载体形态',     0, '215a',                      0, 1),
  ('12', '分类号',       0, '690a',                      0, 1),
  -- US display groups
  ('01', 'Title statement', 0, '245',                         1, 1),
  ('02', 'Title',           0, '245a',                        1, 1),
  ('03', 'Author',          0, '100a,110a,700a,710a,245c',    1, 1),
  ('04', 'Edition',         0, '250a',                        1, 1),
  ('05', 'ISBN',            0, '020a',                        1, 1),
  ('06', 'Series',          0, '490a,440a',                   1, 1),
  ('07', 'Place',           0, '260a',                        1, 1),
  ('08', 'Subject',         0, '650a',                        1, 1),
  ('09', 'Publisher',       0, '260b',                        1, 1),
  ('10', 'Date',            0, '260c',                        1, 1),
  ('11', 'Extent',          0, '300a',                        1, 1),
  ('12', 'Class no.',       0, '050a,082a',                   1, 1),
  -- authority display groups
  ('01', '规范记录', 0, '200', 2, 1),
  ('02', '标目',     0, '200a,210a', 2, 1),
  ('03', '参见',     0, '400a,500a', 2, 1),
  ('01', 'Authority record', 0, '100', 3, 1),
  ('02', 'Heading',          0, '100a,110a', 3, 1),
  ('03', 'See from',         0, '400a,500a', 3, 1);

-- The title: for CN records the listed 200 subfields in their stored order
-- ($a, then ":" $e, "." $h, "," $i), for US records the listed subfields
-- joined with blanks.
insert into title_field (marc_field, marc_type_id, serial) values
  ('200a', 0, 1),
  ('200e', 0, 2),
  ('200h', 0, 3),
  ('200i', 0, 4),
  ('245a', 1, 1),
  ('245b', 1, 2),
  ('245n', 1, 3),
  ('245p', 1, 4);

-- In stopword_type order: the stop words (whole words, upper case), the
-- strings removed, and two sets of characters removed from search values.
insert into stopword (stopword_cont, stopword_type) values
  ('A,AN,THE,OF,AND,OR,IN,ON,AT,TO,FOR,BY,WITH,FROM,DER,DIE,DAS,LE,LA,LES', 1),
  ('——,……,--', 2),
  ('.,:;!?"''()[]{}<>/\|_=+*&^%$#@~`', 3),
  ('，。：；！？、“”‘’（）《》〈〉【】「」『』·', 4);
