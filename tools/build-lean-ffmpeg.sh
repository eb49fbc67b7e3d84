#!/usr/bin/env bash
# Builds a small static FFmpeg holding only what Stillmark decodes, from Debian's own source
# package (Debian's patches applied), and installs it with its .pc files into PREFIX.
#
#   tools/build-lean-ffmpeg.sh PREFIX
#
# Why: the shared libavcodec pulls in about a hundred libraries, which is most of the cost of a
# cold stillmark-snap. The source comes through a private apt configuration (its own sources
# list with deb-src lines derived from the machine's Debian entries, its own lists and cache), so
# the system's apt files and lists are never touched. Idempotent: PREFIX/.lean-ffmpeg.stamp
# records the source version, the installed libavcodec-dev it was built for and the configure
# line; a run that finds both unchanged does nothing (a Debian update of FFmpeg rebuilds). Exits non-zero with one line on stderr when the source or the build fails.
# STILLMARK_FFMPEG_JOBS sets the parallel compile jobs (default 2); compiles run at nice 19.
set -euo pipefail

me=build-lean-ffmpeg
fail() {
    echo "$me: $*" >&2
    exit 1
}
[[ $# -eq 1 ]] || { echo "usage: $0 PREFIX" >&2; exit 2; }
mkdir -p "$(dirname "$1")"
prefix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
jobs=${STILLMARK_FFMPEG_JOBS:-2}

# shellcheck disable=SC2054 # the commas are configure's own list syntax
configure_args=(
    --prefix="$prefix"
    --enable-pic --disable-shared --enable-static
    --disable-everything --disable-programs --disable-doc --disable-network --disable-autodetect
    --disable-avformat --disable-avdevice --disable-postproc
    --enable-decoder=mpeg1video,mpeg2video,ac3,eac3,mp2,mp3,pcm_dvd,dca,dvdsub
    --enable-parser=mpegvideo,ac3,mpegaudio,dca,dvdsub
    --enable-swscale --enable-swresample --enable-avfilter
    --enable-filter=bwdif,buffer,buffersink
)
stamp=$prefix/.lean-ffmpeg.stamp
wanted="configure ${configure_args[*]}"
installed=$(dpkg-query -W -f='${Version}' libavcodec-dev 2>/dev/null || true)
current() { [[ -f $stamp ]] && grep -qxF "$wanted" "$stamp" && grep -qxF "for $installed" "$stamp"; }
current && exit 0

# One build at a time per prefix (a release and a sanitizer configure may start together).
exec 9>"$prefix.lock"
flock 9
current && exit 0

for tool in apt-get dpkg-source make cc nasm; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh installs it)"
done

work=$prefix.work
rm -rf "$work"
mkdir -p "$work"/apt/{lists/partial,archives/partial,parts,prefs} "$work/src"
log=$work/build.log
: >"$log"

# deb-src lines from the machine's deb entries: one-line sources.list and deb822 .sources alike.
derive_sources() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $f ]] || continue
        sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        awk '
            function flush() {
                if (types ~ /(^|[[:space:]])deb([[:space:]]|$)/ && uris != "" && enabled != "no") {
                    n = split(uris, u, /[[:space:]]+/)
                    m = split(suites, s, /[[:space:]]+/)
                    for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) if (u[i] != "" && s[j] != "")
                        printf "deb-src %s%s %s %s\n", opts, u[i], s[j], comps
                }
                types = uris = suites = comps = opts = enabled = ""
            }
            /^[[:space:]]*#/ { next }
            /^[[:space:]]*$/ { flush(); next }
            {
                key = tolower($1); sub(/:$/, "", key)
                val = $0; sub(/^[^:]*:[[:space:]]*/, "", val)
                if (key == "types") types = val
                else if (key == "uris") uris = val
                else if (key == "suites") suites = val
                else if (key == "components") comps = val
                else if (key == "enabled") enabled = tolower(val)
                else if (key == "signed-by" && val ~ /^\//) opts = "[signed-by=" val "] "
            }
            END { flush() }
        ' "$f"
    done
}
derive_sources | sort -u >"$work/apt/sources.list"
# Only the release's own suites (base, -updates, -security) carry the ffmpeg the system has;
# other repositories are left out.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ -n $codename ]] || fail "/etc/os-release names no release codename"
grep -E "^deb-src (\[[^]]*\] )?[^ ]+ $codename(-updates|-security)? " \
    "$work/apt/sources.list" >"$work/apt/debian.list" || true
[[ -s $work/apt/debian.list ]] || fail "no Debian archive entry found in /etc/apt/sources.list{,.d} to derive a deb-src line from"

apt_private=(
    -o Dir::State="$work/apt" -o Dir::State::Lists="$work/apt/lists"
    -o Dir::Cache="$work/apt" -o Dir::Cache::Archives="$work/apt/archives"
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
    -o Dir::Etc::SourceList="$work/apt/debian.list" -o Dir::Etc::SourceParts="$work/apt/parts"
    -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts="$work/apt/prefs"
    -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)"
    -o Acquire::Retries=1 -o Acquire::http::Timeout=20 -o Acquire::Languages=none
)
apt-get "${apt_private[@]}" -q --error-on=any update >>"$log" 2>&1 \
    || fail "cannot fetch the deb-src indexes (no network or no deb-src reachable); see $log"

# The source of the installed FFmpeg when the archive still has it, else the newest it has.
(
    cd "$work/src"
    { [[ -n $installed ]] && apt-get "${apt_private[@]}" -q source "ffmpeg=$installed"; } \
        || apt-get "${apt_private[@]}" -q source ffmpeg
) >>"$log" 2>&1 || fail "cannot get FFmpeg's source with apt-get source (no network or no deb-src reachable); see $log"

srcdir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'ffmpeg-*' | head -n1)
[[ -n $srcdir && -x $srcdir/configure ]] || fail "apt-get source left no ffmpeg source tree; see $log"
version=$(dpkg-parsechangelog -l "$srcdir/debian/changelog" -S Version 2>/dev/null) || version=$(basename "$srcdir")

# Installed into a staging tree and moved into place at the end, so a broken build never
# leaves a half-filled prefix that CMake would take for a usable one.
stage=$work/stage
(
    cd "$srcdir"
    nice -n 19 ./configure "${configure_args[@]}"
    nice -n 19 make -j"$jobs"
    nice -n 19 make install DESTDIR="$stage"
) >>"$log" 2>&1 || fail "FFmpeg $version did not build; see $log"

rm -rf "$prefix"
mv "$stage$prefix" "$prefix"
printf 'version %s\nfor %s\n%s\n' "$version" "$installed" "$wanted" >"$stamp"
rm -rf "$work"
echo "$me: FFmpeg $version installed in $prefix"
