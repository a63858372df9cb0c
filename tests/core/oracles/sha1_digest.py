# SHA-1 digests of the messages in the case file: one message a line as hex ("-" for empty);
# prints one hex digest a line.
import hashlib
import sys

with open(sys.argv[1]) as f:
    for line in f:
        line = line.strip()
        data = b"" if line == "-" else bytes.fromhex(line)
        print(hashlib.sha1(data).hexdigest())
