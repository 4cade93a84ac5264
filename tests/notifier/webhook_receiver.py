"""An HTTPS webhook receiver on 127.0.0.1 for the notifier's tests. Checks each POST's signature
(X-Kravo-Signature: sha256=HMAC-SHA256(secret, X-Kravo-Timestamp + "." + body)), appends what it got as
a JSON line to a file before it answers, and answers with the statuses of STATUSES in turn (the last
one again after them); the first request is answered only after HOLD_FIRST seconds.

    webhook_receiver.py PORT_FILE CALLS_FILE CERT KEY SECRET STATUSES HOLD_FIRST"""
import hashlib
import hmac
import http.server
import json
import os
import ssl
import sys
import threading
import time

port_file, calls, cert, key, secret, statuses, hold_first = sys.argv[1:8]
statuses = [int(s) for s in statuses.split(",")]
lock = threading.Lock()
seen = [0]


class Receiver(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        timestamp = self.headers.get("X-Kravo-Timestamp", "")
        expected = "sha256=" + hmac.new(secret.encode(), timestamp.encode() + b"." + body, hashlib.sha256).hexdigest()
        signed = hmac.compare_digest(expected, self.headers.get("X-Kravo-Signature", ""))
        with lock:
            number = seen[0]
            seen[0] += 1
            status = statuses[min(number, len(statuses) - 1)]
            with open(calls, "a", encoding="utf-8") as out:
                out.write(json.dumps({"key": self.headers.get("Idempotency-Key"), "signed": signed,
                                      "path": self.path, "answer": status,
                                      "body": json.loads(body.decode("utf-8"))}) + "\n")
        if number == 0:
            time.sleep(float(hold_first))
        self.send_response(status if signed else 401)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Receiver)
context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as out:
    out.write(str(server.server_address[1]))
os.replace(port_file + ".tmp", port_file)
server.serve_forever()
