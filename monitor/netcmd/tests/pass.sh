#!/bin/sh
# The printer's command objects, served through snmpd's "pass": snmpd runs `pass.sh DIR -g OID` for a get
# (and -n for a get-next, -s for a set). DIR/value holds the value to answer, as hex bytes ("00 77 ...");
# without it the object does not exist. Every OID asked for is appended to DIR/asked. snmpd reuses the
# output of its last run of this script for a while when asked for the same OID again.
dir=$1
[ "$2" = "-g" ] || exit 0
echo "$3" >>"$dir/asked"
case "$3" in
.1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2.3.7.0.0 | .1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2.3.7.0.0.*) ;;
*) exit 0 ;;
esac
[ -f "$dir/value" ] || exit 0
echo "$3"
echo octet
cat "$dir/value"
