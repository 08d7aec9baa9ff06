#!/usr/bin/env bash
# The layering check catches what it must: an include that goes up the
# layers, a Qt header outside src/gui, a POSIX or Windows header outside the
# platform files, a folder with no place; and it lets a tree that keeps the
# rules pass.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
failures=0
expect() { # expect CODE PATTERN: the last run exited with CODE and printed PATTERN
  if [ "$code" != "$1" ] || ! grep -q -- "$2" <<<"$out"; then
    echo "FAILED: expected exit $1 and \"$2\", got exit $code:"; echo "$out"
    failures=$((failures + 1))
  fi
}
run() { out="$("$check" "$tree" 2>&1)"; code=$?; }

mkdir -p "$tree"/{common,data,engine,serial,gui/exchange,cli}
printf '#include "common/Format.h"\n#include <string>\n' >"$tree/data/Table.h"
printf '#include "serial/SerialPort.h"\n#include "common/Errors.h"\n' >"$tree/engine/Link.cpp"
printf '#include <QWidget>\n#include "exchange/EditorCommands.h"\n' >"$tree/gui/exchange/TFormKody.cpp"
printf '#include "engine/EngineRun.h"\n#include "app/MainFlow.h"\n' >"$tree/cli/main.cpp"
run; expect 0 ""

printf '#include "engine/Packet.h"\n' >>"$tree/data/Table.h"
run; expect 1 'data/Table.h:3: data may not include engine/'
printf '#include "common/Format.h"\n' >"$tree/data/Table.h"

printf '#include "common/Errors.h"\n' >"$tree/serial/SerialPort.cpp"
run; expect 1 'serial/SerialPort.cpp:1: serial may not include common/'
rm "$tree/serial/SerialPort.cpp"

printf '#include <QString>\n' >"$tree/engine/Modem.h"
run; expect 1 'engine/Modem.h:1: a Qt header outside src/gui'
rm "$tree/engine/Modem.h"

printf '#include <termios.h>\n' >"$tree/serial/SerialPort.cpp"
run; expect 1 'serial/SerialPort.cpp:1: a POSIX header outside a \*Posix.cpp file'
printf '#include <sys/ioctl.h>\n' >"$tree/serial/PortNames.h"
run; expect 1 'serial/PortNames.h:1: a POSIX header outside'
printf '#include <Windows.h>\n' >"$tree/serial/SerialPortPosix.cpp"
run; expect 1 'serial/SerialPortPosix.cpp:1: a Windows header outside a \*Win32.cpp file'
rm "$tree/serial/SerialPort.cpp" "$tree/serial/PortNames.h" "$tree/serial/SerialPortPosix.cpp"
printf '#include <termios.h>\n#include <sys/ioctl.h>\n' >"$tree/serial/SerialPortPosix.cpp"
printf '#include <windows.h>\n' >"$tree/serial/SerialPortWin32.cpp"
run; expect 0 ""
rm "$tree/serial/SerialPortPosix.cpp" "$tree/serial/SerialPortWin32.cpp"

mkdir -p "$tree/link" && printf '\n' >"$tree/link/Link.h"
run; expect 1 'link/Link.h: folder "link" has no place'
rm -r "$tree/link"

run; expect 0 ""
[ "$failures" -eq 0 ] && echo "check-layers: all cases passed"
exit $((failures > 0))
