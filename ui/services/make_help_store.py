#!/usr/bin/env python3
"""Writes the firmware's help store (helpstore_firmware.cpp) from the system's constant tables.

  make_help_store.py SOURCES OUTPUT          write the store
  make_help_store.py --check SOURCES OUTPUT  exit 1 when OUTPUT differs from what would be written

SOURCES is what the help_store_sources program prints: the English interface texts, the command
menus (groups and entries), the command tables, the program templates, the relation palette and
the apps. The store holds English only; the other languages' strings are empty, so the reader falls
back to English. Topics that nothing names stay empty.

Shape of the tree: topic 0 lists the system's screens, the menus and the apps, each app with the
screens of its own that have topics. Below "Mathematics"
(438) come the groups of the Math and CAS menus, nested as the menus nest them, each with its
commands; the Home Vars and Cmds menus hang their groups below their own topics in the same way.
A command whose table entry names no help topic gets the first number that nothing else names,
counting up from FIRST_FREE_TOPIC; a group and its commands are each other's related topics.
"""
import collections
import sys

TOPIC_COUNT = 1258
NO_TOPIC = 1257
ABOUT = 1
MATHEMATICS = 438
FIRST_FREE_TOPIC = 440
LANGUAGES = 7
SUBSTITUTION_COUNT = 11
MAX_CHILDREN = 196

# Topics that the screens name, with the titles their screens show.
SCREEN_TOPICS = {
    0: "Help Topics",
    ABOUT: "About",
    3: "Home View",
    4: "Home Settings",
    7: "CAS View",
    12: "Symbolic Setup",
    17: "Note",
    59: "Independent Variable X",
    356: "Linear Equation Solver",
    375: "Triangle Solver",
    421: "Independent variable T",
    428: "Independent variable \u03b8",
    435: "Independent Variable N",
    1080: "Units",
    1081: "Constants",
    1104: "Memory Manager",
    1105: "Character Pages",
    1108: "Template Palette",
    1109: "Special Characters",
    1110: "Relations",
    1180: "Integer Editor",
    1182: "List Editor",
    1184: "Matrix Editor",
    1185: "Program Catalog",
    1186: "Program Editor",
    1187: "Program Functions",
    1240: "Prgm. Commands",
    1249: "Note Catalog",
    1250: "Notes",
    1251: "Messages",
    NO_TOPIC: "Help",
}
# The order of topic 0's children: the screens, then the menus; the apps follow.
ROOT_CHILDREN = [ABOUT, 3, 7, 4, 12, 17, 1180, 1182, 1184, 1104, 1105, 1185, 1186, 1249, 1250, 1251, MATHEMATICS, 1083, 1080, 1081, 1187,
                 1240, 1108, 1109, 1110]
# Screens of one app, below the app's topic (Function, Linear Solver, Triangle Solver, Parametric,
# Polar, Sequence).
APP_SCREENS = {55: [59], 355: [356], 374: [375], 417: [421], 424: [428], 431: [435]}
# The body of the "about" topic: the version line, the CAS library's version and the OS's two texts.
ABOUT_BODY = "|V|\n|C|\n|O|\n|S|"
# The bodies of the screens' own topics.
SCREEN_BODIES = {
    3: "Type an expression in the entry line and press Enter: the entry and its result go to the "
       "history above. Up selects an earlier line, Enter copies it to the entry line. Shift and "
       "Alpha type the signs and letters printed above the keys.",
    7: "The CAS works with exact and symbolic values: type an expression such as solve(x^2=4,x) and "
       "press Enter. The CAS menu (Toolbox) lists its commands by group.",
    1180: "Edits an integer: its base, its digits and its size in bits.",
    1182: "Edits the lists L0 to L9: each column is one list, Enter stores the value typed.",
    1184: "Edits a matrix or a vector: move with the arrows, type a value and press Enter to store it.",
    # Screens and apps whose topics would otherwise open on an empty page.
    0: "Tree lists every help topic: pick one and press OK to read it. Keys shows the help of the next "
       "key you press. Help on any screen opens the topic of that screen.",
    4: "The home screen's settings: angle measure, number format, entry mode, integers, language and "
       "more. The help line at the bottom says what the selected field sets.",
    12: "The current app's own settings: angle measure and number format, used in place of the home "
        "settings while the app is open.",
    17: "A note: text of your own, kept on the calculator and listed in the Note Catalog.",
    55: "Define up to ten functions of X, F1 to F0, in the Symbolic view (Symb); Plot draws the checked "
        "ones and Num tabulates them. In the Plot view Menu traces a curve, zooms, and finds roots, "
        "intersections, slopes, signed areas and extrema.",
    59: "X is the variable that the Function app's definitions depend on: in a plot or a table it takes "
        "the x of each point.",
    75: "Define up to ten open sentences in X and Y, V1 to V0, such as X^2+Y^2=4 or Y>SIN(X). Plot draws "
        "the points that satisfy the checked ones; Num lists their points of interest.",
    96: "Construct points, lines, circles and other figures in the Plot view; the Symbolic view shows "
        "their definitions and the Numeric view their measurements. A figure follows the points it is "
        "built on.",
    196: "A grid of cells named by column and row, such as A1: each cell holds a value or a formula, and "
         "a formula is worked out again when the cells it reads change.",
    235: "Statistics of one variable: type the data into the columns D1 to D0 of the Numeric view, choose "
         "the analyses H1 to H5 in the Symbolic view, see their statistics with Stats and plot them as "
         "histograms, box plots and other charts.",
    267: "Statistics of two variables: type paired data into the columns C1 to C0 of the Numeric view, "
         "choose the pairs and their fit S1 to S5 in the Symbolic view, see their statistics with Stats "
         "and the scatter plot with its fit in the Plot view.",
    301: "Hypothesis tests and confidence intervals: choose the method and the type in the Symbolic view, "
         "type the sample values in the Numeric view and see the result and its distribution.",
    345: "Collects data from the sensors of a connected data-streamer interface: Start and Stop a run in "
         "the Plot view, read live meters in the Numeric view and export a marked run to a statistics app.",
    348: "Type up to ten equations, E1 to E0, in the Symbolic view. In the Numeric view give a value to "
         "every variable but one, then Solve finds that one.",
    355: "Solves a system of two or three linear equations: type the coefficients into the grid and the "
         "solution shows below it.",
    356: "Type the coefficients of the equations into the grid; the solution shows below it, or a message "
         "when there is none or more than one.",
    374: "Give three of a triangle's sides and angles, one of them a side, and Solve finds the others. When "
         "the data allow two triangles, both can be shown.",
    375: "Type three of the sides and angles, one of them a side, and press Solve for the others.",
    391: "Time value of money: type four of N, I%YR, PV, PMT and FV and solve for the fifth; the "
         "amortization table lists the payments in groups.",
    412: "Explore the line Y=aX or Y=aX+b: change a and b with the keys and watch the graph and the "
         "equation change together. The test mode draws a line for you to match.",
    364: "Explore the parabola Y=a(X+h)^2+v: move it with the arrow keys or a drag and change its width; "
         "its equation, expanded form, discriminant and roots follow. The test mode draws a parabola for "
         "you to match.",
    369: "Explore the curve Y=a*SIN(b*X+c)+d, or the same with COS: move the graph or edit the four "
         "parameters in the equation. The test mode draws a curve whose equation you must find.",
    417: "Define up to ten pairs X1(T) and Y1(T) to X0(T) and Y0(T) in the Symbolic view; Plot draws them "
         "as T runs over the range of the Plot Setup.",
    421: "T is the parameter of the Parametric app's definitions.",
    424: "Define up to ten functions of \u03b8, R1 to R0, in the Symbolic view; Plot draws them in polar "
         "coordinates as \u03b8 runs over the range of the Plot Setup.",
    428: "\u03b8 is the angle that the Polar app's definitions depend on.",
    431: "Define up to ten sequences, U1 to U0, by their first terms and a general term U(N); Num "
         "tabulates them and Plot draws them as stairsteps or cobwebs.",
    435: "N is the index of the Sequence app's terms.",
    438: "The commands of the Math and CAS menus, by group.",
    1080: "Units of measure by kind: a unit typed after a number makes a measurement, which computes "
          "with its unit.",
    1081: "Mathematical and physical constants: pick one to type its value or its name.",
    1083: "The variables of the home screen by kind: pick one to type its name.",
    1104: "How memory is used by each kind of object: open a kind to see its objects and delete those you "
          "no longer need.",
    1105: "Every character by block: pick one to type it.",
    1108: "Templates for fractions, powers, roots, sums, integrals, matrices and more: pick one to type it "
          "with boxes for its parts.",
    1109: "The characters that have no key of their own: pick one to type it.",
    1110: "Relational and logical operators: pick one to type it.",
    1185: "Lists the programs on the calculator: open one to edit it, make a new one or run one.",
    1186: "Edits a program's text: the menus of commands type the statements with their parts.",
    1187: "The functions that the programs export: pick one to type its name.",
    1240: "The commands of the programming language by group: blocks, branches, loops, variables, "
          "functions, input and output.",
    1249: "Lists the notes on the calculator: open one to edit it or make a new one.",
    1250: "Text notes kept on the calculator.",
    1251: "Messages the calculator shows, such as errors and questions.",
    NO_TOPIC: "This screen has no help topic of its own. Tree lists every help topic.",
}


def text_of(hex_text):
    return "" if hex_text == "-" else bytes.fromhex(hex_text).decode("utf-16-le")


class Sources:
    def __init__(self, lines):
        self.texts = {}
        self.commands = {}  # number -> (name, least arguments, most arguments, help topic)
        self.cas = {}  # row -> (name, takes arguments, help topic)
        self.menus = []  # (name, title, help)
        self.groups = collections.defaultdict(list)  # menu -> [(text, help, category, parent)]
        self.entries = collections.defaultdict(list)  # (menu, group) -> [(kind, number)]
        self.program_groups = []
        self.programs = []  # (group, label, text, help)
        self.relations = []  # (text, help)
        self.apps = []  # (index, name text, help)
        for line in lines:
            f = line.split()
            if not f:
                continue
            kind = f[0]
            if kind == "text":
                self.texts[int(f[1])] = text_of(f[2])
            elif kind == "command":
                self.commands[int(f[1])] = (text_of(f[2]), int(f[3]), int(f[4]), int(f[5]))
            elif kind == "cascommand":
                self.cas[int(f[1])] = (text_of(f[2]), int(f[3]), int(f[4]))
            elif kind == "menu":
                self.menus.append((f[1], int(f[2]), int(f[3])))
            elif kind == "group":
                self.groups[f[1]].append((int(f[3]), int(f[4]), int(f[5]), int(f[6])))
            elif kind == "entry":
                self.entries[(f[1], int(f[2]))].append((f[3], int(f[4])))
            elif kind == "programgroup":
                self.program_groups.append(int(f[2]))
            elif kind == "program":
                self.programs.append((int(f[1]), text_of(f[2]), text_of(f[3]), int(f[4])))
            elif kind == "relation":
                self.relations.append((text_of(f[2]), int(f[3])))
            elif kind == "app":
                self.apps.append((int(f[1]), int(f[2]), int(f[3])))
            else:
                raise ValueError("unknown record: " + line)


class Topic:
    def __init__(self):
        self.title = ""
        self.body = ""
        self.children = []
        self.related = []

    def add_child(self, t):
        if t not in self.children:
            self.children.append(t)

    def add_related(self, t):
        if t not in self.related:
            self.related.append(t)


class Store:
    def __init__(self, sources):
        self.src = sources
        self.topics = collections.defaultdict(Topic)
        self.named = set(SCREEN_TOPICS)
        self.command_topics = {}  # ("builtin"|"cas", number) -> topic
        self.paths = collections.defaultdict(list)  # command key -> menu paths

    def text(self, text_id, fallback=""):
        return self.src.texts.get(text_id, fallback)

    def next_free(self):
        t = self.free
        while t in self.named:
            t += 1
        if t >= NO_TOPIC:
            raise ValueError("no free topic number left")
        self.named.add(t)
        self.free = t + 1
        return t

    def build(self):
        s = self.src
        # Every number a table names is taken before any is handed out.
        self.named.update(h for _, h, _, _ in (g for gs in s.groups.values() for g in gs))
        self.named.update(h for _, h in s.relations)
        self.named.update(h for _, _, _, h in s.programs)
        self.named.update(h for _, _, h in s.apps)
        self.named.update(h for _, _, _, h in s.commands.values() if h)
        self.named.update(h for _, _, h in s.cas.values() if h)
        self.free = FIRST_FREE_TOPIC
        for topic, title in SCREEN_TOPICS.items():
            self.topics[topic].title = title
        self.topics[ABOUT].body = ABOUT_BODY
        for topic, body in SCREEN_BODIES.items():
            self.topics[topic].body = body
        self.topics[MATHEMATICS].title = self.text(MATHEMATICS, "Mathematics")
        # The palette's rows keep their own topics when a menu lists the same command.
        self.program_commands()
        self.relation_palette()
        for name, title, help_topic in s.menus:
            self.menu(name, title, help_topic)
        root = self.topics[0]
        for t in ROOT_CHILDREN:
            root.add_child(t)
        for index, name_text, help_topic in s.apps:
            if 0 < help_topic < NO_TOPIC:
                self.topics[help_topic].title = self.text(name_text)
                root.add_child(help_topic)
                for screen in APP_SCREENS.get(help_topic, []):
                    self.topics[help_topic].add_child(screen)
        self.command_bodies()

    def command_key_topic(self, kind, number):
        key = (kind, number)
        if key not in self.command_topics:
            own = self.src.commands[number][3] if kind == "builtin" else self.src.cas[number][2]
            self.command_topics[key] = own if 0 < own < NO_TOPIC else self.next_free()
        return self.command_topics[key]

    def menu(self, name, title_id, help_topic):
        groups = self.src.groups[name]
        menu_title = self.text(title_id)
        top = self.topics[help_topic]
        if not top.title:
            top.title = menu_title
        # A group's topic: its own number, unless it shares the menu's (then one of its own).
        group_topics = []
        for text_id, group_help, _, _ in groups:
            group_topics.append(self.next_free() if group_help == help_topic else group_help)
        by_category = {g[2]: i for i, g in enumerate(groups)}

        def path_of(i):
            parts = [self.text(groups[i][0])]
            parent = groups[i][3]
            while parent and parent in by_category:
                i = by_category[parent]
                parts.insert(0, self.text(groups[i][0]))
                parent = groups[i][3]
            return [menu_title] + parts

        lists_commands = name != "vars"  # Home Vars lists variables: the group names them instead
        for i, (text_id, _, category, parent) in enumerate(groups):
            gt = group_topics[i]
            topic = self.topics[gt]
            if not topic.title:
                topic.title = self.text(text_id)
            path = " > ".join(path_of(i))
            names = []
            parent_topic = top if not parent or parent not in by_category else self.topics[group_topics[by_category[parent]]]
            parent_topic.add_child(gt)
            for kind, number in self.src.entries[(name, i)]:
                if kind == "link":
                    continue
                names.append(self.entry_name(kind, number))
                if not lists_commands:
                    continue
                ct = self.command_key_topic(kind, number)
                self.paths[(kind, number)].append(path)
                topic.add_child(ct)
                topic.add_related(ct)
                self.topics[ct].add_related(gt)
            body = [path]
            if names and not lists_commands:
                body.append(", ".join(names))
            topic.body = "\n".join([topic.body] + body if topic.body else body)

    def entry_name(self, kind, number):
        return (self.src.commands[number][0] if kind == "builtin" else self.src.cas[number][0]).strip()

    def command_bodies(self):
        for (kind, number), topic_number in self.command_topics.items():
            topic = self.topics[topic_number]
            name = self.entry_name(kind, number)
            topic.title = topic.title or name
            lines = [name + "()" if kind == "cas" and self.src.cas[number][1] else name]
            if kind == "builtin":
                _, low, high, _ = self.src.commands[number]
                lines.append("Arguments: %d" % low if low == high else "Arguments: %d to %d" % (low, high))
            lines.extend(self.paths[(kind, number)])
            topic.body = "\n".join(lines)

    def program_commands(self):
        s = self.src
        top = self.topics[1240]
        menu_title = self.text(1316, SCREEN_TOPICS[1240])
        for group, label, text, help_topic in s.programs:
            topic = self.topics[help_topic]
            path = menu_title + " > " + self.text(s.program_groups[group])
            if not topic.title:
                topic.title = label
                topic.body = label + "\n" + path
            elif label not in topic.body:
                topic.body += "\n" + label + "\n" + path
            top.add_child(help_topic)

    def relation_palette(self):
        top = self.topics[1110]
        by_name = {c[0].strip().upper(): n for n, c in self.src.commands.items()}
        for text, help_topic in self.src.relations:
            name = text.strip()
            topic = self.topics[help_topic]
            topic.title = name
            number = by_name.get(name.upper())
            if number is not None and ("builtin", number) not in self.command_topics:
                self.command_topics[("builtin", number)] = help_topic
                self.paths[("builtin", number)].append(SCREEN_TOPICS[1110])
            else:
                topic.body = name + "\n" + SCREEN_TOPICS[1110]
            top.add_child(help_topic)


# ---- Packed strings ----

def substitution_table(texts):
    counts = collections.Counter(ch for t in texts for ch in t if 32 <= ord(ch) < 127)
    ranked = sorted(counts.items(), key=lambda kv: (-kv[1], kv[0]))
    chosen = [ch for ch, _ in ranked[:SUBSTITUTION_COUNT]]
    filler = (ch for ch in "etaoinsrhlc" if ch not in chosen)
    while len(chosen) < SUBSTITUTION_COUNT:
        chosen.append(next(filler))
    return "".join(chosen)


class Bits:
    def __init__(self):
        self.value = 0
        self.count = 0

    def put(self, code, width):
        assert 0 <= code < (1 << width)
        self.value |= code << self.count
        self.count += width

    def bytes(self):
        return self.value.to_bytes((self.count + 7) // 8, "little")


def five_code(ch):
    if ch == "\n":
        return 4
    if ch == " ":
        return 5
    if "a" <= ch <= "z":
        return ord(ch) - 91
    return None


def pack(text, subst):
    """One packed string: 7-bit codes, with runs of four to nine 5-bit characters and runs of up
    to eight 16-bit units for what 7-bit codes cannot say."""
    n = len(text)
    assert n < (1 << 14), "text too long"
    if n == 0:
        return b"\x00"
    assert all(ord(ch) >= 32 or ch in "\t\n" for ch in text), "control character in help text"
    assert all(ord(ch) < 0x10000 for ch in text)

    def seven(ch):
        if ch in subst:
            return 21 + subst.index(ch)
        return ord(ch) if ch in "\t\n" or 32 <= ord(ch) < 128 else None

    head = bytearray([0x80 | (n & 0x3F) | (0x40 if n >= 64 else 0)])
    if n >= 64:
        head.append(n >> 6)
    bits = Bits()
    i = 0
    while i < n:
        run = 0
        while i + run < n and run < 9 and five_code(text[i + run]) is not None and seven(text[i + run]) is not None:
            run += 1
        # A 5-bit run pays 7 bits once and saves 2 a character; worth it from four characters on.
        if run >= 4:
            bits.put(11 + run, 7)
            for ch in text[i:i + run]:
                bits.put(five_code(ch), 5)
            i += run
            continue
        code = seven(text[i])
        if code is not None:
            bits.put(code, 7)
            i += 1
            continue
        wide = 0
        while i + wide < n and wide < 8 and seven(text[i + wide]) is None:
            wide += 1
        bits.put(wide, 7)
        for ch in text[i:i + wide]:
            bits.put(ord(ch), 16)
        i += wide
    return bytes(head) + bits.bytes()


def text_block(topic, subst):
    """21 strings: the title, short title and body of each language; English only."""
    strings = [""] * (3 * LANGUAGES)
    strings[0] = topic.title
    strings[2 * LANGUAGES] = topic.body
    return b"".join(pack(s, subst) for s in strings)


# ---- The C++ file ----

def cpp_bytes(data, indent="    "):
    lines = []
    for k in range(0, len(data), 20):
        lines.append(indent + ", ".join("0x%02x" % b for b in data[k:k + 20]) + ",")
    return "\n".join(lines)


def cpp_char16(text):
    return "".join(ch if 32 <= ord(ch) < 127 and ch not in "\\\"" else "\\u%04x" % ord(ch) for ch in text)


def write_cpp(store):
    topics = store.topics
    texts = [t.title for t in topics.values()] + [t.body for t in topics.values()]
    subst = substitution_table(texts)
    empty = text_block(Topic(), subst)
    strings = bytearray(empty)
    lists = []
    rows = []
    for number in range(TOPIC_COUNT):
        topic = topics.get(number)
        if topic is None or not (topic.title or topic.body or topic.children or topic.related):
            rows.append("    {STRINGS, nullptr, nullptr, nullptr},")
            continue
        block_at = len(strings)
        strings += text_block(topic, subst) if (topic.title or topic.body) else empty
        pointers = []
        for members in (topic.children, topic.related):
            members = [m for m in members if m != NO_TOPIC and m != number][:MAX_CHILDREN]
            if not members:
                pointers.append("nullptr")
                continue
            pointers.append("LISTS + %d" % len(lists))
            lists.append(len(members))
            lists.extend(members)
        rows.append("    {STRINGS + %d, %s, %s, nullptr},  // %d" % (block_at, pointers[0], pointers[1], number))
    out = []
    out.append("// Written by ui/services/make_help_store.py from the system's constant tables; do not edit.")
    out.append("#include \"ui/services/helpstore.h\"")
    out.append("")
    out.append("namespace {")
    out.append("")
    out.append("// Each topic's 21 packed strings; the first 21 bytes are the block of a topic without text.")
    out.append("constexpr uint8_t STRINGS[%d] = {" % len(strings))
    out.append(cpp_bytes(strings))
    out.append("};")
    out.append("")
    out.append("// Child and related lists: a count, then that many topic numbers.")
    out.append("constexpr uint16_t LISTS[%d] = {" % max(len(lists), 1))
    for k in range(0, len(lists), 16):
        out.append("    " + ", ".join(str(v) for v in lists[k:k + 16]) + ",")
    if not lists:
        out.append("    0,")
    out.append("};")
    out.append("")
    out.append("constexpr HelpTopic TOPICS[HELP_TOPIC_COUNT] = {")
    out.extend(rows)
    out.append("};")
    out.append("")
    out.append("// The %d characters most frequent in the texts above." % SUBSTITUTION_COUNT)
    out.append("constexpr char16_t SUBSTITUTION[HELP_SUBSTITUTION_COUNT + 1] = u\"%s\";" % cpp_char16(subst))
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("extern const HelpStore FIRMWARE_HELP_STORE;")
    out.append("const HelpStore FIRMWARE_HELP_STORE{TOPICS, HELP_TOPIC_COUNT, STRINGS, STRINGS + sizeof STRINGS, SUBSTITUTION};")
    return "\n".join(out) + "\n"


def main(argv):
    check = len(argv) > 1 and argv[1] == "--check"
    args = argv[2:] if check else argv[1:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(args[0], encoding="ascii") as f:
        store = Store(Sources(f))
    store.build()
    text = write_cpp(store)
    if check:
        with open(args[1], encoding="utf-8") as f:
            if f.read() != text:
                print("%s is not what %s writes: run it again" % (args[1], argv[0]), file=sys.stderr)
                return 1
        return 0
    with open(args[1], "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
