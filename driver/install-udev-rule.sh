#!/bin/sh
# Makes the adapter's boot loader usable for firmware downloads: installs the
# program's udev rule (seat access to the adapter and its boot loader, and
# ModemManager kept off the boot loader's port) and loads the kernel's
# CDC-ACM serial driver. Run as root (the program starts it through pkexec).
# Exit code 0 means the download may go on.
set -eu

here=$(dirname "$(readlink -f "$0")")
rule="$here/70-veltrix-gaming-audio.rules"
target_dir=/etc/udev/rules.d

if [ ! -f "$rule" ]; then
    echo "install-udev-rule: rule file missing: $rule" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "install-udev-rule: must run as root" >&2
    exit 3
fi

install -D -m 0644 "$rule" "$target_dir/70-veltrix-gaming-audio.rules"

# Built-in drivers cannot be loaded and need not be.
modprobe cdc_acm 2>/dev/null || true

if command -v udevadm >/dev/null 2>&1; then
    udevadm control --reload-rules || true
    # Apply the rule to what is already plugged in.
    udevadm trigger --action=change --subsystem-match=hidraw --subsystem-match=tty \
        --subsystem-match=usb || true
    udevadm settle --timeout=5 || true
fi
exit 0
