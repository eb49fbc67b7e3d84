#!/usr/bin/env bash
# Builds small DVD-Video discs for the tests, the benchmarks and a first run without a disc.
#
#   make_test_discs.sh OUTDIR [FRAMEGEN]
#
# OUTDIR/pal/      PAL 720x576 25 fps, 3 titles (10 s / 3 chapters, 8 s / 4 chapters, 4 s)
# OUTDIR/ntsc/     NTSC 720x480 30000/1001 fps, 2 titles (6 s / 3 chapters, 4 s)
# OUTDIR/pal.iso   UDF image of pal/
# OUTDIR/menu/     the pal/ titles behind a still VMGM menu with three buttons (button i plays title i)
# OUTDIR/subs/     PAL, one 4 s title with a subtitle stream switched on from the start
# OUTDIR/wide/     PAL shown at 16:9, one 6 s title with 3 chapters (stream and IFO both say 16:9)
# OUTDIR/sharp/    PAL, one 2 s title (50 frames, one chapter) of a fixed fine texture at a high bit
#                  rate: frame 27 clean, the others blurred or combed by known amounts (the
#                  sharpness profile of stillmark-framegen lists them)
# OUTDIR/langs/    PAL, title 1 (4 s) with English and German sound and subtitles and two angles
#                  (angle 2 carries title code 12), title 2 (2 s) with French sound only
# OUTDIR/scrambled/ a copy of pal/ whose sound and picture packs are marked scrambled, as copy
#                  protection marks them (made when stillmark-scramblemark lies beside FRAMEGEN)
# OUTDIR/damaged/RECIPE/ copies of pal/ (langs/ for recipes on title set 2) damaged by one
#                  recipe of stillmark-damagedisc each: crafted navigation tables, flipped bits,
#                  a truncated VOB, zeroed NAV packs (made when the tool lies beside FRAMEGEN)
# OUTDIR/long/     only with STILLMARK_LONG_DISC=1: PAL, one 10-minute title, a chapter a minute
#
# Every frame carries its frame number within the title and the title number as a block code
# (see tests/fixtures/framecode.h). Encoding is bit-exact, so the same script and generator
# give the same VOBs; a stamp holding their hash lets a second run skip all work.
set -euo pipefail

usage() {
    echo "usage: $0 OUTDIR [FRAMEGEN]" >&2
    exit 2
}

[[ $# -ge 1 && $# -le 2 ]] || usage
outdir=$1
framegen=${2:-$(command -v stillmark-framegen || true)}
if [[ -z $framegen || ! -x $framegen ]]; then
    echo "$0: stillmark-framegen not found; pass its path as the second argument" >&2
    exit 2
fi
for tool in ffmpeg dvdauthor spumux genisoimage convert sha256sum flock; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is required" >&2; exit 2; }
done

mkdir -p "$outdir"
outdir=$(cd "$outdir" && pwd)

# Parallel callers (several test runs, the program's first start) wait for one another
# instead of writing the same folders.
exec 9>"$outdir/.lock"
flock 9

scramblemark=$(dirname "$framegen")/stillmark-scramblemark
[[ -x $scramblemark ]] || scramblemark=
damagedisc=$(dirname "$framegen")/stillmark-damagedisc
[[ -x $damagedisc ]] || damagedisc=
stamp=$( (cat "${BASH_SOURCE[0]}" "$framegen" ${scramblemark:+"$scramblemark"}) | sha256sum | cut -d' ' -f1)

# Recipes of stillmark-damagedisc that damage title set 2, made on langs/; the others on pal/.
damage_on_langs=(chain-past-table cells-past-table reserved-video-format)
damage_on_pal=(title-table-past-end first-play-commands program-map-zero program-map-falling cell-time-ff
    cell-time-99h title-set-out-of-range chapters-beyond-set flip-bits truncate zero-nav)

# A run that was killed leaves its work folder behind; under the lock nobody else uses one.
rm -rf "$outdir"/.work.*
work=$(mktemp -d "$outdir/.work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs a command with its output in a log that is shown only when it fails.
logged() {
    local log=$work/last.log
    if ! "$@" >"$log" 2>&1; then
        echo "$0: failed: $*" >&2
        tail -n 40 "$log" >&2
        return 1
    fi
}

# encode_title OUT.mpg STANDARD FRAMES TITLE [VIDEO_KBITS] [ASPECT] [PROFILE] [TONES]
# Chapter points must fall on GOP starts (dvdauthor moves a chapter to the next VOBU), so the
# GOP is fixed and closed, 10 frames on both standards: chapters lie on multiples of 2 s (50 or
# 60 frames), and with two B-frames a closed GOP only keeps its length when that is 1 + 3n
# (ffmpeg shortens a 15-frame one to 13).
# TONES (frequencies in Hz, separated by blanks) gives one AC-3 stream per tone, in order.
encode_title() {
    local out=$1 standard=$2 frames=$3 title=$4 kbits=${5:-5000} aspect=${6:-4:3} profile=${7:-}
    local size rate gop seconds
    case $standard in
        pal) size=720x576 rate=25 gop=10 ;;
        ntsc) size=720x480 rate=30000/1001 gop=10 ;;
    esac
    # The tone stops on the last whole AC-3 frame (1536 samples) inside the video: dvdauthor
    # takes the later of both ends as the cell's length, and a longer tone adds a frame to it.
    seconds=$(awk -v f="$frames" -v r="$rate" 'BEGIN {
        split(r, p, "/"); if (p[2] == "") p[2] = 1
        printf "%.6f", int(f * p[2] / p[1] * 48000 / 1536) * 1536 / 48000 }')
    local width=${size%x*} height=${size#*x}
    # Each title hums its own note, so a listener can tell the titles apart.
    local tones=${8:-$((220 * (title + 1)))} tone inputs=() maps=(-map 0:v) n=0
    for tone in $tones; do
        inputs+=(-f lavfi -i "sine=frequency=$tone:sample_rate=48000:duration=$seconds")
        maps+=(-map "$((++n)):a")
    done
    # The pipe's status is checked as a whole: a failing ffmpeg must not look like success.
    logged bash -c '
        set -o pipefail
        "$1" "$2" "$3" "$4" "$5" ${12:+"${12}"} | ffmpeg -nostdin -hide_banner -y \
            -thread_queue_size 64 -f rawvideo -pix_fmt yuv420p -s "$6" -r "$7" -i - \
            "${@:13}" \
            -c:v mpeg2video -b:v "$8k" -maxrate 8000k -bufsize 1835k \
            -g "$9" -bf 2 -sc_threshold 1000000000 -flags +cgop+bitexact \
            -aspect "${11}" -threads 1 \
            -c:a ac3 -b:a 192k -ar 48000 -ac 2 -flags:a +bitexact \
            -fflags +bitexact -f dvd -muxrate 10080000 -packetsize 2048 "${10}"
    ' encode "$framegen" "$width" "$height" "$frames" "$title" "$size" "$rate" \
        "$kbits" "$gop" "$out" "$aspect" "$profile" "${inputs[@]}" "${maps[@]}"
}

# author_disc DIR STANDARD ASPECT "file.mpg:chapters" ...
author_disc() {
    local dir=$1 standard=$2 aspect=$3
    shift 3
    local xml=$work/$(basename "$dir").xml
    {
        echo "<dvdauthor dest=\"$dir\">"
        echo "  <vmgm />"
        echo "  <titleset>"
        echo "    <titles>"
        echo "      <video format=\"$standard\" aspect=\"$aspect\"/>"
        echo "      <audio format=\"ac3\" lang=\"en\"/>"
        local entry
        for entry in "$@"; do
            echo "      <pgc><vob file=\"${entry%%:*}\" chapters=\"${entry#*:}\"/></pgc>"
        done
        echo "    </titles>"
        echo "  </titleset>"
        echo "</dvdauthor>"
    } >"$xml"
    logged env VIDEO_FORMAT="${standard^^}" dvdauthor -x "$xml"
}

# Replaces OUTDIR/NAME by the finished WORK/NAME in one step, so readers never see half a disc.
publish() {
    local name=$1
    rm -rf "${outdir:?}/$name"
    mv "$work/$name" "$outdir/$name"
}

# Button rectangles of the menu disc (x0 y0 x1 y1), stacked in the title-safe area.
menu_buttons=("200 120 520 200" "200 248 520 328" "200 376 520 456")

# make_menu_disc: a VMGM title menu on a still background with three buttons; button i plays
# title i, first play opens the menu and every title returns to it when it ends.
make_menu_disc() {
    local draw_bg=() outlines=() i x0 y0 x1 y1 pip
    for i in 0 1 2; do
        read -r x0 y0 x1 y1 <<<"${menu_buttons[$i]}"
        draw_bg+=(-fill '#d8d8e0' -draw "rectangle $x0,$y0 $((x1 - 1)),$((y1 - 1))")
        # Button i shows i+1 dark squares, so the buttons differ without needing a font.
        for ((pip = 0; pip <= i; pip++)); do
            local px=$((x0 + 120 + pip * 32))
            draw_bg+=(-fill '#202840' -draw "rectangle $px,$((y0 + 28)) $((px + 19)),$((y0 + 51))")
        done
        outlines+=(-draw "rectangle $((x0 + 3)),$((y0 + 3)) $((x1 - 4)),$((y1 - 4))")
    done
    logged convert -size 720x576 gradient:'#304878-#101828' +antialias "${draw_bg[@]}" "$work/menu_bg.png"
    # Subpicture images: transparent with one solid colour, no anti-aliasing (a DVD button
    # overlay has four colours at most).
    logged convert -size 720x576 xc:none +antialias -fill none -stroke '#ffd800' -strokewidth 6 \
        "${outlines[@]}" "PNG32:$work/menu_hl.png"
    logged convert -size 720x576 xc:none +antialias -fill none -stroke '#ff3030' -strokewidth 6 \
        "${outlines[@]}" "PNG32:$work/menu_sel.png"

    logged ffmpeg -nostdin -hide_banner -y -loop 1 -framerate 25 -i "$work/menu_bg.png" \
        -f lavfi -i "anullsrc=channel_layout=stereo:sample_rate=48000" -t 0.96 \
        -vf format=yuv420p -c:v mpeg2video -b:v 5000k -maxrate 8000k -bufsize 1835k \
        -g 10 -bf 2 -sc_threshold 1000000000 -flags +cgop+bitexact -aspect 4:3 -threads 1 \
        -c:a ac3 -b:a 192k -flags:a +bitexact -fflags +bitexact \
        -f dvd -muxrate 10080000 -packetsize 2048 "$work/menu_bg.mpg"

    {
        echo '<subpictures format="PAL"><stream>'
        echo "  <spu force=\"yes\" start=\"00:00:00.00\" highlight=\"$work/menu_hl.png\" select=\"$work/menu_sel.png\">"
        for i in 0 1 2; do
            read -r x0 y0 x1 y1 <<<"${menu_buttons[$i]}"
            local up=$((i == 0 ? 3 : i)) down=$((i == 2 ? 1 : i + 2))
            echo "    <button name=\"b$((i + 1))\" x0=\"$x0\" y0=\"$y0\" x1=\"$x1\" y1=\"$y1\" up=\"b$up\" down=\"b$down\"/>"
        done
        echo '  </spu>'
        echo '</stream></subpictures>'
    } >"$work/menu_spu.xml"
    logged bash -c 'spumux -m dvd "$1" <"$2" >"$3"' spumux "$work/menu_spu.xml" "$work/menu_bg.mpg" "$work/menu.mpg"

    cat >"$work/menu.xml" <<XML
<dvdauthor dest="$work/menu" jumppad="yes">
  <vmgm>
    <fpc>jump vmgm menu 1;</fpc>
    <menus>
      <video format="pal" aspect="4:3"/>
      <audio format="ac3" lang="en"/>
      <pgc entry="title">
        <button name="b1">jump title 1;</button>
        <button name="b2">jump title 2;</button>
        <button name="b3">jump title 3;</button>
        <vob file="$work/menu.mpg" pause="inf"/>
      </pgc>
    </menus>
  </vmgm>
  <titleset>
    <menus>
      <video format="pal" aspect="4:3"/>
      <pgc entry="root"><pre>jump vmgm menu entry title;</pre></pgc>
    </menus>
    <titles>
      <video format="pal" aspect="4:3"/>
      <audio format="ac3" lang="en"/>
      <pgc><vob file="$work/p1.mpg" chapters="0,4,8"/><post>call vmgm menu entry title;</post></pgc>
      <pgc><vob file="$work/p2.mpg" chapters="0,2,4,6"/><post>call vmgm menu entry title;</post></pgc>
      <pgc><vob file="$work/p3.mpg" chapters="0"/><post>call vmgm menu entry title;</post></pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
    logged env VIDEO_FORMAT=PAL dvdauthor -x "$work/menu.xml"
}

# make_subs_disc: one PAL title (4 s, title code 1) whose subtitle stream is on from the start:
# a white box with a dark border near the bottom, shown over the whole title.
make_subs_disc() {
    encode_title "$work/s1.mpg" pal 100 1
    logged convert -size 720x576 xc:none +antialias -fill '#f0f0f0' -stroke '#101010' -strokewidth 4 \
        -draw "rectangle 160,452 560,500" "PNG32:$work/sub.png"
    cat >"$work/sub_spu.xml" <<XML
<subpictures format="PAL"><stream>
  <spu start="00:00:00.00" end="00:00:04.00" image="$work/sub.png"/>
</stream></subpictures>
XML
    logged bash -c 'spumux -m dvd "$1" <"$2" >"$3"' spumux "$work/sub_spu.xml" "$work/s1.mpg" "$work/s1_sub.mpg"
    cat >"$work/subs.xml" <<XML
<dvdauthor dest="$work/subs">
  <vmgm />
  <titleset>
    <titles>
      <video format="pal" aspect="4:3"/>
      <audio format="ac3" lang="en"/>
      <subpicture lang="en"/>
      <pgc>
        <pre>subtitle=64;</pre>
        <vob file="$work/s1_sub.mpg" chapters="0"/>
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
    logged env VIDEO_FORMAT=PAL dvdauthor -x "$work/subs.xml"
}

# make_langs_disc: title 1 (4 s) speaks English (a 440 Hz tone) and German (660 Hz), carries an
# English subtitle (a white box low in the picture, shown from the start) and a German one (a
# yellow box high up), and is seen from two angles: angle 2's frames carry title code 12.
# Title 2 (2 s, a title set of its own) has one French sound track (550 Hz), no subtitles and
# one angle.
make_langs_disc() {
    local angle
    logged convert -size 720x576 xc:none +antialias -fill '#f0f0f0' -stroke '#101010' -strokewidth 4 \
        -draw "rectangle 160,452 560,500" "PNG32:$work/lang_en.png"
    logged convert -size 720x576 xc:none +antialias -fill '#f0d000' -stroke '#101010' -strokewidth 4 \
        -draw "rectangle 160,232 560,280" "PNG32:$work/lang_de.png"
    for angle in 1 12; do
        encode_title "$work/g$angle.mpg" pal 100 "$angle" 5000 4:3 "" "440 660"
        local mpg=$work/g$angle.mpg stream=0 lang
        for lang in en de; do
            cat >"$work/lang_$lang.xml" <<XML
<subpictures format="PAL"><stream>
  <spu start="00:00:00.00" end="00:00:04.00" image="$work/lang_$lang.png"/>
</stream></subpictures>
XML
            logged bash -c 'spumux -m dvd -s "$1" "$2" <"$3" >"$4"' spumux "$stream" "$work/lang_$lang.xml" \
                "$mpg" "${mpg%.mpg}_$lang.mpg"
            mpg=${mpg%.mpg}_$lang.mpg
            stream=$((stream + 1))
        done
    done
    encode_title "$work/g2.mpg" pal 50 2 5000 4:3 "" 550
    cat >"$work/langs.xml" <<XML
<dvdauthor dest="$work/langs">
  <vmgm />
  <titleset>
    <titles>
      <video format="pal" aspect="4:3"/>
      <audio format="ac3" lang="en"/>
      <audio format="ac3" lang="de"/>
      <subpicture lang="en"/>
      <subpicture lang="de"/>
      <pgc>
        <pre>subtitle=64;</pre>
        <vob file="$work/g1_en_de.mpg" chapters="0"/>
        <vob file="$work/g12_en_de.mpg"/>
      </pgc>
    </titles>
  </titleset>
  <titleset>
    <titles>
      <video format="pal" aspect="4:3"/>
      <audio format="ac3" lang="fr"/>
      <pgc><vob file="$work/g2.mpg" chapters="0"/></pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
    logged env VIDEO_FORMAT=PAL dvdauthor -x "$work/langs.xml"
    # dvdauthor authors the two angles as consecutive cells; they become one angle block here.
    logged "$framegen" --angle-block "$work/langs/VIDEO_TS" 1
}

make_default_set() {
    encode_title "$work/p1.mpg" pal 250 1
    encode_title "$work/p2.mpg" pal 200 2
    encode_title "$work/p3.mpg" pal 100 3
    author_disc "$work/pal" pal 4:3 "$work/p1.mpg:0,4,8" "$work/p2.mpg:0,2,4,6" "$work/p3.mpg:0"

    encode_title "$work/n1.mpg" ntsc 180 1
    encode_title "$work/n2.mpg" ntsc 120 2
    author_disc "$work/ntsc" ntsc 4:3 "$work/n1.mpg:0,2,4" "$work/n2.mpg:0"

    logged genisoimage -dvd-video -udf -quiet -V STILLMARK_PAL -o "$work/pal.iso" "$work/pal"

    make_menu_disc
    make_subs_disc

    encode_title "$work/w1.mpg" pal 150 1 5000 16:9
    author_disc "$work/wide" pal 16:9 "$work/w1.mpg:0,2,4"

    # The fine texture must survive MPEG-2 for a sharpness measure to see the difference.
    encode_title "$work/k1.mpg" pal 50 1 8000 4:3 sharpness
    author_disc "$work/sharp" pal 4:3 "$work/k1.mpg:0"

    make_langs_disc

    if [[ -n $scramblemark ]]; then
        cp -r "$work/pal" "$work/scrambled"
        logged "$scramblemark" "$work"/scrambled/VIDEO_TS/VTS_*_[1-9].VOB
    fi

    rm -f "$outdir/.stamp"
    publish pal
    publish ntsc
    publish pal.iso
    publish menu
    publish subs
    publish wide
    publish sharp
    publish langs
    [[ -z $scramblemark ]] || publish scrambled
    echo "$stamp" >"$outdir/.stamp"
}

make_long_disc() {
    # A low bit rate keeps the 15000 frames quick to encode; the code blocks stay crisp.
    encode_title "$work/l1.mpg" pal 15000 1 2000
    local chapters=0 minute
    for minute in 1 2 3 4 5 6 7 8 9; do
        chapters+=",$minute:00"
    done
    author_disc "$work/long" pal 4:3 "$work/l1.mpg:$chapters"
    echo "$stamp" >"$work/long/.stamp"
}

is_current() {
    [[ -f $1 && $(cat "$1") == "$stamp" ]]
}

if is_current "$outdir/.stamp" && [[ -d $outdir/pal/VIDEO_TS && -d $outdir/ntsc/VIDEO_TS && -f $outdir/pal.iso \
    && -d $outdir/menu/VIDEO_TS && -d $outdir/subs/VIDEO_TS && -d $outdir/wide/VIDEO_TS \
    && -d $outdir/sharp/VIDEO_TS && -d $outdir/langs/VIDEO_TS \
    && (-z $scramblemark || -d $outdir/scrambled/VIDEO_TS) ]]; then
    echo "test discs in $outdir are up to date"
else
    make_default_set
    echo "test discs written to $outdir"
fi

# The damaged copies are quick to make and follow the sound discs: a stamp of their own.
make_damaged_discs() {
    mkdir "$work/damaged"
    local recipe source
    for recipe in "${damage_on_langs[@]}" "${damage_on_pal[@]}"; do
        source=pal
        [[ " ${damage_on_langs[*]} " == *" $recipe "* ]] && source=langs
        cp -r "$outdir/$source" "$work/damaged/$recipe"
        logged "$damagedisc" "$recipe" "$work/damaged/$recipe/VIDEO_TS"
    done
    echo "$damaged_stamp" >"$work/damaged/.stamp"
}

if [[ -n $damagedisc ]]; then
    damaged_stamp=$( (echo "$stamp"; cat "$damagedisc") | sha256sum | cut -d' ' -f1)
    if [[ -f $outdir/damaged/.stamp && $(cat "$outdir/damaged/.stamp") == "$damaged_stamp" ]]; then
        echo "damaged test discs in $outdir/damaged are up to date"
    else
        make_damaged_discs
        publish damaged
        echo "damaged test discs written to $outdir/damaged"
    fi
fi

if [[ ${STILLMARK_LONG_DISC:-0} == 1 ]]; then
    if is_current "$outdir/long/.stamp" && [[ -d $outdir/long/VIDEO_TS ]]; then
        echo "long test disc in $outdir/long is up to date"
    else
        make_long_disc
        publish long
        echo "long test disc written to $outdir/long"
    fi
fi
