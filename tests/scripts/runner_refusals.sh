#!/bin/sh
# What the runner refuses before it plays, through the real binary: each case's
# exit status, and for a status of 2 a single line naming the fault.
#   runner_refusals.sh RUNNER WORKDIR
runner=$1
work=$2
rm -rf "$work" && mkdir -p "$work" || exit 1
cd "$work" || exit 1
mkfifo fifo
touch file
printf 'wait 1\n\001\377\345\205\263 1\n' > garbage.txt
printf 'wait 3601\n' > long-wait.txt
# Over 1 MiB of blank lines.
head -c 1048577 /dev/zero | tr '\000' '\n' > big.txt
failed=0

# refused NAME STATUS FRAGMENT ARGS...
refused() {
    name=$1 want=$2 fragment=$3
    shift 3
    "$runner" --headless "$@" > out.txt 2> err.txt
    got=$?
    if [ "$got" -ne "$want" ]; then
        echo "FAILED $name: exit status $got, want $want"; cat err.txt; failed=1; return
    fi
    if ! grep -qF -- "$fragment" err.txt; then
        echo "FAILED $name: no '$fragment' in:"; cat err.txt; failed=1; return
    fi
    if [ "$want" -eq 2 ] && [ "$(wc -l < err.txt)" -ne 1 ]; then
        echo "FAILED $name: more than one line:"; cat err.txt; failed=1
    fi
}

refused script-zero-device 2 "/dev/zero: not a regular file" --script /dev/zero
refused script-directory 2 "$work: not a regular file" --script "$work"
refused script-fifo 2 "fifo: not a regular file" --script fifo
refused script-missing 2 "missing.txt: cannot read the script" --script missing.txt
refused script-too-big 2 "big.txt: larger than 1048576 bytes" --script big.txt
refused script-garbage 2 "garbage.txt:2: unknown command '\\x01\\xff关'" --script garbage.txt
refused script-long-wait 2 "long-wait.txt:1: wait: at most 3600 s" --script long-wait.txt
refused data-dir-device 2 "--data-dir: not a directory: /dev/null" --data-dir /dev/null
refused data-dir-file 2 "--data-dir: not a directory: file" --data-dir file
refused data-dir-under-file 2 "--data-dir: cannot make the directory file/save" --data-dir file/save
# The store's lock held by another process, as a second copy of the game holds it.
mkdir save
flock save/store.sqlite "$runner" --headless --data-dir save > out.txt 2> err.txt
got=$?
if [ "$got" -ne 3 ] || ! grep -q "in use by another copy of the game" err.txt; then
    echo "FAILED second-copy: exit status $got, want 3"; cat err.txt; failed=1
fi
# The first copy's save is left as it was: nothing was written to it.
if [ -s save/store.sqlite ]; then echo "FAILED second-copy: it wrote the save"; failed=1; fi
[ "$failed" -eq 0 ] && echo "all refusals as expected"
exit "$failed"
