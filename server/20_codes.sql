-- Code rows the client relies on in every library's database.

-- The violation the request management records for a hold that was not
-- collected within its keep days (and turns into a penalty when the reader
-- reaches the count of system parameter 34).
insert into violate_code (volt_code, volt_name, df_type, df_value, code_use_flag)
values ('98', '委托到书逾期未取', '0', '0', '1');
