#!/bin/sh
# Folders that fail as a person's disks do, made on the Linux side, where they can be made:
# a folder no file can be created in (immutable: root is refused too, which a mode of 555
# would not do) and a 64 KB file system that a few frames fill. Each one that could be made
# leaves a NAME.ready file beside it; a test without it is skipped.
set -u
dir=$2
case $1 in
setup)
    sh "$0" cleanup "$dir"
    mkdir -p "$dir/readonly" "$dir/full"
    chattr +i "$dir/readonly" 2>/dev/null && touch "$dir/readonly.ready"
    mount -t tmpfs -o size=64k tmpfs "$dir/full" 2>/dev/null && touch "$dir/full.ready"
    ;;
cleanup)
    [ -d "$dir/readonly" ] && chattr -i "$dir/readonly" 2>/dev/null
    mountpoint -q "$dir/full" 2>/dev/null && umount "$dir/full"
    rm -rf "$dir"
    ;;
esac
exit 0
