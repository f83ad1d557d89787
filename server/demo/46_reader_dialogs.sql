-- The desk's reader dialogs: 王伟 (card C0009) has a portrait, so "详细信息"
-- at the desk shows it. The finder ("借阅规则") shows the rule of each
-- circulation type at the desk's location from the assignments of
-- 10_library.sql.
insert into reader_portrait (p_cert_id, rearder_portrait) values
    ('R0009', decode('89504e470d0a1a0a0000000d494844520000003c000000500802000000caa881040000009d4944415478daedd8410d80301004c01386128421022588e0c98f040d382849db502e4cb202e6b9bbb11f57ba043434343434343434347431e7b696f32df423b72f3d5e167771c7fbe276770c1137ba6394b8c51d03c5d5eedfa03b8aebdcd0d0d0d0d0d0d00a530274ca3e9d75b964dd8859d778d6df23ebc3e4808486ee8a9ee6e59b818686868686868686868686868686868686868686861e8dbe01c09a9673f6bf5d680000000049454e44ae426082', 'hex'));
