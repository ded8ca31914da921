#!/usr/bin/env bash
# Installs what Rukna needs, builds it, makes a small demo marketplace (SQLite) with a
# demo pharmacy, a demo warehouse and the operator's account, and starts Rukna on it.
# Each run starts from a fresh demo database. Arguments go to rukna.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh
bash scripts/build.sh

folder="$PWD/build/demo"
database="$folder/rukna-demo.sqlite"
config="$folder/rukna-demo.ini"
pharmacy=1001234567
warehouse=1007654321
operator=1000000000
password=demo1234
reset_code=900000001
clear_code=900000002
all_orders_code=9000003
board_code=900000004

mkdir -p "$folder"
./build/bench/generate_marketplace --sqlite "$database" --replace --scale demo \
  --today "$(date +%F)" --demo-pharmacy "$pharmacy" --demo-warehouse "$warehouse" \
  --operator "$operator" --demo-password "$password" >"$folder/generate.log"
cat >"$config" <<INI
[database]
backend=sqlite
sqlite_path=$database

[operator]
reset_code=$reset_code
clear_code=$clear_code
all_orders_code=$all_orders_code
board_code=$board_code
account=$operator
INI
chmod 600 "$config"

cat <<TEXT

Rukna demo marketplace: $database
$(grep -E '^[0-9]+ accounts' "$folder/generate.log")

Log in (التسجيل > تسجيل الدخول) with one of these accounts, password $password:
  pharmacy   $pharmacy   صيدلية التجربة: search, basket, deliveries, purchases, surplus board
  warehouse  $warehouse   مخازن التجربة للادوية: my offers, incoming orders, stock status
  operator   $operator   ادارة ركنة: member administration (الادارة > متقدم)
Operator codes: reset $reset_code, clear trade $clear_code, all orders $all_orders_code, surplus board $board_code
Settings: $config

TEXT
RUKNA_CONFIG="$config" exec ./build/src/rukna "$@"
