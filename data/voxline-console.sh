# SPDX-License-Identifier: GPL-3.0-or-later
# Starts VOXLINE in the user's home folder on the first virtual console, and logs out when it
# ends, so that the console comes back to the login (and, with autologin, to VOXLINE). Install
# in /etc/profile.d/; a login anywhere else is left alone.
if [ "$(tty)" = "/dev/tty1" ] && [ -x /usr/local/bin/voxline ] && [ -z "${VOXLINE_STARTED:-}" ]; then
    export VOXLINE_STARTED=1
    cd "$HOME" && /usr/local/bin/voxline
    logout 2>/dev/null || exit
fi
