// SPDX-License-Identifier: MIT
// cdp_pipe.mjs --- starts Chromium headless and talks the DevTools protocol over its pipe
//
// --remote-debugging-pipe: the browser reads commands from its file descriptor 3 and writes
// replies and events to 4, each message JSON ended by a NUL byte. No port is opened, and no
// npm dependency is needed.
import { spawn } from "node:child_process";
import { mkdirSync, rmSync } from "node:fs";

export class Browser {
  // serveLoopback: pages may load from this machine's own servers (127.0.0.1), as a test's
  // server; every other address still goes to the dead proxy.
  static async launch(executable, profile, { serveLoopback = false } = {}) {
    rmSync(profile, { recursive: true, force: true });
    mkdirSync(`${profile}/home`, { recursive: true });
    const args = [
      "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--no-default-browser-check", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--disable-extensions",
      "--disable-breakpad", "--disable-crash-reporter",
      "--disable-features=Translate,OptimizationHints,MediaRouter",
      // Nothing can leave the machine: a request the page made would fail, and be recorded.
      "--proxy-server=http://127.0.0.1:9",
      "--window-size=900,1100", `--user-data-dir=${profile}`, "--remote-debugging-pipe",
    ];
    if (!serveLoopback) {
      args.push("--proxy-bypass-list=<-loopback>");
    }
    // Chromium's sandbox refuses to run as root; elsewhere it stays on.
    if (process.getuid && process.getuid() === 0) {
      args.push("--no-sandbox");
    }
    args.push("about:blank");
    // The browser's home, configuration and cache (crash reports, dconf) stay in the profile
    // too, rather than in the user's home directory.
    const home = `${profile}/home`;
    const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: `${home}/.config`,
                  XDG_CACHE_HOME: `${home}/.cache` };
    const child = spawn(executable, args, {
      env, stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"],
    });
    return new Browser(child);
  }

  constructor(child) {
    this.child = child;
    this.pid = child.pid;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = "";
    this.exited = false;
    let buffer = "";
    child.stderr.setEncoding("utf8");
    child.stderr.on("data", (text) => {
      this.stderr = (this.stderr + text).slice(-20000);
    });
    child.stdio[4].setEncoding("utf8");
    child.stdio[4].on("data", (text) => {
      buffer += text;
      let end;
      while ((end = buffer.indexOf("\0")) >= 0) {
        this.receive(JSON.parse(buffer.slice(0, end)));
        buffer = buffer.slice(end + 1);
      }
    });
    child.on("exit", () => {
      this.exited = true;
      for (const { reject } of this.pending.values()) {
        reject(new Error(`Chromium ended\n${this.stderr}`));
      }
      this.pending.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (waiting === undefined) {
        return;
      }
      if (message.error) {
        waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      } else {
        waiting.resolve(message.result);
      }
      return;
    }
    for (const listener of this.listeners) {
      listener(message);
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId !== undefined) {
      message.sessionId = sessionId;
    }
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(`${JSON.stringify(message)}\0`);
    });
  }

  on(listener) {
    this.listeners.push(listener);
  }

  // A page of its own, attached so that commands can be sent to it.
  async openPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    return {
      send: (method, params = {}) => this.send(method, params, sessionId),
      on: (method, handler) => this.on((m) => {
        if (m.sessionId === sessionId && m.method === method) {
          handler(m.params);
        }
      }),
    };
  }

  // Asks the browser to close, and ends it only if it does not (its own recorded PID).
  async close() {
    if (this.exited) {
      return;
    }
    const ended = new Promise((resolve) => this.child.once("exit", resolve));
    this.send("Browser.close").catch(() => {});
    const timer = setTimeout(() => {
      if (!this.exited && this.pid > 0) {
        process.kill(this.pid, "SIGKILL");
      }
    }, 10000);
    await ended;
    clearTimeout(timer);
  }
}
