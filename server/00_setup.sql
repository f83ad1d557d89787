-- Extensions and session defaults every later file relies on: orafce gives
-- dual, nvl, decode, instr, add_months ... as the client writes them.
create extension if not exists orafce;
