# shellcheck shell=bash
# Sourced by the scripts that build Debian's library sources themselves
# (web.sh, fuzz-sqlite.sh); needs bash.
#
#   apt_source_version DEV     source version of the installed package DEV
#   apt_source STATE DIR SRC=VERSION...
#                              apt-get source of each package into DIR, with
#                              apt's lists and downloads kept under STATE;
#                              fails when one of them can't be had
#
# apt-get source with a configuration of our own: the machine's package
# sources as source lines, lists in STATE, the machine's apt untouched.

apt_source_version() {
  # One line per architecture where others are installed too.
  dpkg-query -W -f='${source:Version}\n' "$1" | head -n1
}

apt_source() {
  local apt=$1 dir=$2 f s
  shift 2
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
  : >"$apt/sources.list"
  [ -f /etc/apt/sources.list ] && sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
  rm -f "$apt/sources.list.d/"*
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
  done
  cat >"$apt/apt.conf" <<EOF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
APT::Sandbox::User "root";
EOF
  (
    export APT_CONFIG="$apt/apt.conf"
    apt-get update -qq
    mkdir -p "$dir"
    for s in "$@"; do
      (cd "$dir" && apt-get source -qq "$s" >/dev/null) || exit 1
    done
  )
}
