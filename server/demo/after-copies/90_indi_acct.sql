-- The holdings register of the demo copies: the record loader fills item
-- only. A copy's register row carries its own call number, which the
-- operation-log search shows for a row that names the copy. Rows already
-- there are kept.
insert into indi_acct (prop_no, bar_code, marc_rec_no, call_no, dis_location, cur_loca, year, vol_peri,
                       book_stat_code, price, carrier_code, in_date, resp_wkr)
select prop_no, bar_code, marc_rec_no, call_no, location, cur_loca, year, vol_peri, book_stat_code, price,
       carrier_code, in_date, resp_wkr
  from item
on conflict do nothing;
