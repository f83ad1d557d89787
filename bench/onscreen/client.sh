# The real client on a private Xvfb, as the bench/onscreen-* scripts time it
# (sourced by them, after `here` is set to the source tree): the tools they
# need, a worker of the pickup desk able to log in at this machine, the
# client's program folder, the X server, a fresh client opened on one of the
# fulfilment window's lists, and the medians they print.

# Says which of the tools (and X11, libpq and XTEST libraries) are missing,
# and stops.
onscreen_check_tools() {
  local missing="" tool
  for tool in Xvfb xdotool xwd cc pkg-config psql "$@"; do
    command -v "$tool" >/dev/null || missing="$missing $tool"
  done
  [ -e /usr/include/X11/Xlib.h ] || missing="$missing libx11-dev"
  pkg-config --exists libpq 2>/dev/null || missing="$missing libpq-dev"
  ldconfig -p 2>/dev/null | grep -q 'libXtst\.so\.6' || missing="$missing libxtst6"
  if [ -n "$missing" ]; then
    echo "$(basename "$0"): missing:$missing (apt-get install -y xvfb xdotool x11-apps ...)" >&2
    exit 1
  fi
  [ -n "${QUORIN_TEST_PG:-}" ] || { echo "$(basename "$0"): QUORIN_TEST_PG is not set (start a cluster with scripts/dev-db)" >&2; exit 1; }
}

# The work folder (removed at the end), the client and the X server stopped
# at the end whatever happens.
onscreen_start() {
  work=$(mktemp -d "/tmp/quorin-$(basename "$0").XXXXXX")
  xpid=""; cpid=""
  trap onscreen_cleanup EXIT
  cc -O2 -o "$work/xclickwait" "$here/bench/onscreen/xclickwait.c" -lX11 -ldl
}
onscreen_cleanup() {
  [ -n "$cpid" ] && kill "$cpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}

# A worker of the pickup desk as the demo has it (passwords kept as MD5
# digests under a strength rule), D001/Desk2024, able to log in at this
# machine, in the database of CONNINFO.
onscreen_add_worker() {
  local host
  host=$(hostname | tr '[:lower:]' '[:upper:]')
  psql -X -q "$1" -v ON_ERROR_STOP=1 -v host="$host" >/dev/null <<'SQL'
insert into sys_comm_para (sys_para_code, sys_para_value) values ('73', '01106'), ('74', '1')
on conflict (sys_para_code) do update set sys_para_value = excluded.sys_para_value;
insert into lib_worker (wkr_no, wkr_name, password, wkr_flag, code2, catalog_level)
values ('D001', '王前台', upper(md5('Desk2024')), '1', '0', '1') on conflict do nothing;
insert into user_auth_lst (wkr_no, modu_code)
select 'D001', code from unnest(array['4024', '4025', '4026', '4027', '4028', '4029', '4030', '4031', '4032',
                                      '4040', '4043', '4051']) code
on conflict do nothing;
insert into user_location (wkr_no, location) values ('D001', 'QT01') on conflict do nothing;
insert into loca_comp_lst (comp_name, location) values (:'host', 'QT01') on conflict do nothing;
insert into user_comp_lst (wkr_no, comp_name) values ('D001', :'host') on conflict do nothing;
delete from login_log;
SQL
}

# The requests' and arrivals' dates moved to today, the window's default
# (once: a database already moved is left as it is).
onscreen_dates_today() {
  if [ "$(psql -X -q -tA "$1" -c "select count(*) from relegate_lst where relegate_date not like to_char(current_date, 'YYYY-MM-DD') || '%'")" != 0 ]; then
    psql -X -q "$1" -v ON_ERROR_STOP=1 >/dev/null <<'SQL'
update relegate_lst set relegate_date = to_char(current_date, 'YYYY-MM-DD') || '09:00:00',
  relegate_end_date = to_char(current_date + 30, 'YYYY-MM-DD');
update relegate_arri_lst set relegate_arri_date = to_char(current_date, 'YYYY-MM-DD') || '09:00:00';
vacuum full analyze relegate_lst;
vacuum full analyze relegate_arri_lst;
SQL
  fi
}

# The program folder of a client connecting to CONNINFO, and the X server (a
# desk's wide screen, 1600x1000; no window manager): DISPLAY and the rest
# exported for the client.
onscreen_start_display() {
  local home="$work/home"
  mkdir -p "$home/CFG"
  cp -r "$here/server/CFG/." "$home/CFG/"
  (umask 077; printf '[LIB-DATA]\r\nDSN=%s\r\nUID=%s\r\nPWD=\r\n' "$1" \
    "$(sed -n 's/.*user=\([^ ]*\).*/\1/p' <<<"$QUORIN_TEST_PG")" >"$home/quorin.ini")
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xpid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "$(basename "$0"): Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb QUORIN_HOME="$home"
  export XDG_RUNTIME_DIR="$work/runtime"; mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
}

# Where things are on a 1600x1000 screen, the client's frame filling it: the
# main toolbar's buttons, the page's two group boxes, 查询 and 打印 (the
# same places on both pages), and a region of the grid's first two rows
# (small, so that reading it back every millisecond costs the X server
# little).
declare -A onscreen_toolbar=([apply]="172 46" [find]="236 46")
onscreen_groupboxes=("461 166" "461 196")
onscreen_search="568 166"
onscreen_print="658 166"
onscreen_region="40 290 960 40"

# Starts a fresh client logged in, opens the list's page (apply or find) and
# sets both group boxes to their last entry (所有馆藏组).
onscreen_open_list() {
  "$here/build/quorin" D001/Desk2024 >"$work/client.log" 2>&1 &
  cpid=$!
  timeout 60 xdotool search --sync --onlyvisible --name '^Zelvan' >/dev/null \
    || { cat "$work/client.log" >&2; echo "$(basename "$0"): the main window did not come" >&2; exit 1; }
  sleep 1
  xdotool mousemove ${onscreen_toolbar[$1]} click 1
  sleep 1.5
  local at
  for at in "${onscreen_groupboxes[@]}"; do
    xdotool mousemove $at click 1; sleep 0.5
    xdotool key End Return; sleep 0.5
  done
}

onscreen_close_client() {
  kill "$cpid" 2>/dev/null || true
  wait "$cpid" 2>/dev/null || true
  cpid=""
}

# Clicks X Y and prints "first-change resolution last-change" in ms, the
# region REGION (x y w h) watched.
onscreen_click() {
  # shellcheck disable=SC2086
  "$work/xclickwait" $1 $2 120000 1000 1000
}

onscreen_shot() { xwd -root -silent >"$1.xwd"; }

# The median (of an even count, the upper one), and a ratio to two places.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
