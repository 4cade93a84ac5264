"""An SMTP server on 127.0.0.1 for the notifier's tests: STARTTLS required before AUTH, AUTH required
before MAIL, each message appended as a JSON line to a file.

    smtp_server.py PORT_FILE MAILS_FILE CERT KEY USER PASSWORD [PORT]

Writes the port it listens on (PORT, or one the system picks) to PORT_FILE once it accepts."""
import asyncio
import json
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Keep:
    def __init__(self, path):
        self.path = path

    async def handle_DATA(self, server, session, envelope):
        with open(self.path, "a", encoding="utf-8") as out:
            out.write(json.dumps({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                                  "tls": session.ssl is not None,
                                  "content": envelope.original_content.decode("utf-8", "replace")}) + "\n")
        return "250 OK"


def main():
    port_file, mails, cert, key, user, password = sys.argv[1:7]
    port = int(sys.argv[7]) if len(sys.argv) > 7 else 0
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)

    def check(server, session, envelope, mechanism, auth_data):
        ok = auth_data.login == user.encode() and auth_data.password == password.encode()
        return AuthResult(success=ok)

    async def serve():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(
            lambda: SMTP(Keep(mails), hostname="localhost", tls_context=context, require_starttls=True,
                         auth_required=True, auth_require_tls=True, authenticator=check),
            "127.0.0.1", port, reuse_address=True)
        with open(port_file + ".tmp", "w") as out:
            out.write(str(server.sockets[0].getsockname()[1]))
        import os
        os.replace(port_file + ".tmp", port_file)
        await server.serve_forever()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
