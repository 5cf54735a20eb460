"""The text resources: "TXT_FILE" 141 (the 98 texts) and 144 (the level title table)."""
import os

TEXT_COUNT = 98


def read_numbered(path):
    """Lines "number<TAB>text" (comment lines start with "#")."""
    entries = {}
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line or line.startswith("#"):
                continue
            number, text = line.split("\t", 1)
            entries[number] = text
    return entries


def texts141(folder):
    entries = read_numbered(os.path.join(folder, "texts141.txt"))
    texts = []
    for n in range(TEXT_COUNT):
        text = entries.pop(str(n))
        # The loader splits at any CR or LF and skips empty lines, so a text can be neither empty nor multi-line.
        assert text and "\r" not in text and "\n" not in text, n
        texts.append(text)
    assert not entries, "texts beyond 97: %s" % sorted(entries)
    return texts


def titles144(folder):
    titles = read_numbered(os.path.join(folder, "titles144.txt"))
    for name, title in titles.items():
        assert name == name.lower() and len(name) <= 259 and len(title) <= 259
    return titles


def write(folder, out):
    os.makedirs(out, exist_ok=True)
    # The texts are ANSI (Windows-1252) bytes.
    data = "".join(t + "\r\n" for t in texts141(folder)).encode("cp1252")
    with open(os.path.join(out, "texts141.txt"), "wb") as f:
        f.write(data)
    titles = titles144(folder)
    lines = ["1", str(len(titles))]
    for name in sorted(titles):
        lines += [name, titles[name]]
    with open(os.path.join(out, "titles144.txt"), "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("cp1252"))
