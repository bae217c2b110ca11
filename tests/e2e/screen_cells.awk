# Turns the rows of `tmux capture-pane -e -p` into a canonical text that names colours in
# one fixed way, however the capture groups its escape sequences: each row is its bytes, with
# "{FG;BG}" (plus ";N" for other attributes in force, such as bold) written before a byte
# whenever the attributes differ from those of the byte before it in the row, the start of a
# row counting as the defaults "39;49". Attributes carry over from row to row, as the capture
# does. Any escape sequence other than a colour change is kept as "{ESC...}", so that it shows.
# Run with LC_ALL=C so that every byte is one character.

function reset() {
  fg = "39"; bg = "49"
  for (a = 1; a <= 9; a++) attr[a] = 0
}

function state(   s, a) {
  s = fg ";" bg
  for (a = 1; a <= 9; a++) if (attr[a]) s = s ";" a
  return s
}

function apply(params,   n, p, k, code) {
  if (params == "") { reset(); return }
  n = split(params, p, ";")
  for (k = 1; k <= n; k++) {
    code = p[k] + 0
    if (p[k] == "" || code == 0) reset()
    else if (code >= 1 && code <= 9) attr[code] = 1
    else if (code == 22) { attr[1] = 0; attr[2] = 0 }
    else if (code >= 23 && code <= 29) attr[code - 20] = 0
    else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97) || code == 39) fg = code ""
    else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107) || code == 49) bg = code ""
    else if (code == 38 || code == 48) {
      # extended colours: 38;5;N or 38;2;R;G;B
      value = code ""
      if (p[k + 1] == "5") { value = value ";5;" p[k + 2]; k += 2 }
      else if (p[k + 1] == "2") { value = value ";2;" p[k + 2] ";" p[k + 3] ";" p[k + 4]; k += 4 }
      if (code == 38) fg = value; else bg = value
    }
    else unknown = unknown " " code
  }
}

BEGIN { reset(); esc = sprintf("%c", 27) }

{
  line = $0; out = ""; last = "39;49"; i = 1; n = length(line)
  while (i <= n) {
    c = substr(line, i, 1)
    if (c == esc) {
      if (substr(line, i + 1, 1) == "[") {
        j = i + 2; params = ""
        while (j <= n && substr(line, j, 1) ~ /[0-9;:?]/) { params = params substr(line, j, 1); j++ }
        final = substr(line, j, 1)
        if (final == "m") apply(params)
        else out = out "{ESC[" params final "}"
        i = j + 1
      } else {
        out = out "{ESC}"; i++
      }
      continue
    }
    s = state()
    if (s != last) { out = out "{" s "}"; last = s }
    out = out c
    i++
  }
  print out
}

END { if (unknown != "") print "{unknown SGR" unknown "}" }
