#!/usr/bin/env bash
# Writes DIR/bus.conf: a session bus of its own, listening in DIR, that starts nothing on demand,
# so that a program run on it finds only the services started there (no notification server,
# unless one is started).
#   private-bus.sh DIR      then: dbus-run-session --config-file=DIR/bus.conf -- COMMAND
set -euo pipefail
dir=$1
cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
