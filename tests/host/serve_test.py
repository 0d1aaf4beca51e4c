#!/usr/bin/env python3
"""pdehost --serve as a person and a stranger meet it.

Browser: headless Chromium drives the page with clicks and keys, as a person would, and
the ticket pdehost writes on Print holds what was chosen. A second tab on the same
address is told that another one drives the dialog.

Refusals: requests without the token, from another site's page or to another host name
are refused, and pdehost stopped by a signal writes no ticket.

    serve_test.py --pdehost BIN --plugins DIR --ppd FILE [--screenshot PNG] [TestCase ...]

Without Chromium, its driver or Selenium the browser test is skipped (exit 77), except
under CI=true, where it fails.
"""
import argparse
import os
import plistlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

ARGS = None
SKIP = 77


class Served:
    """One pdehost --serve run with its own folders; the URL it printed."""

    def __init__(self, folder, *extra):
        self.folder = folder
        self.ticket = os.path.join(folder, "ticket.plist")
        env = dict(os.environ,
                   OMBREL_SUPPORT_DIR=os.path.join(folder, "support"),
                   OMBREL_PREFERENCES_DIR=os.path.join(folder, "prefs"),
                   OMBREL_ADDRESS_BOOK=os.path.join(folder, "contacts.vcf"),
                   OMBREL_URL_OPENER="/bin/false",
                   # Fontconfig's lifetime caches, for the sanitizer builds' leak checker.
                   LSAN_OPTIONS="suppressions=" + os.path.join(
                       os.path.dirname(os.path.abspath(__file__)), "..", "data", "lsan.supp"))
        self.process = subprocess.Popen(
            [ARGS.pdehost, "--plugins", ARGS.plugins, "--ppd", ARGS.ppd, "--serve",
             "--out", self.ticket, *extra],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        self.url = self.process.stdout.readline().strip()
        if not self.url.startswith("http://127.0.0.1:"):
            self.process.kill()
            raise AssertionError("pdehost printed no address: %r %s" %
                                 (self.url, self.process.stderr.read()))
        self.base = self.url.split("/?")[0]
        self.port = int(self.base.rsplit(":", 1)[1])
        self.token = self.url.split("token=", 1)[1]

    def wait(self, timeout=60):
        out, err = self.process.communicate(timeout=timeout)
        return self.process.returncode, out, err

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate()


def request(url, method="GET", headers=None, body=None):
    """(status, body text) of one request; refusals are answers, not errors."""
    req = urllib.request.Request(url, method=method, headers=headers or {},
                                 data=body.encode() if body is not None else None)
    try:
        with urllib.request.urlopen(req, timeout=10) as r:
            return r.status, r.read().decode("utf-8", "replace")
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode("utf-8", "replace")


class Refusals(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.served = Served(self.tmp.name)

    def tearDown(self):
        self.served.close()
        self.tmp.cleanup()

    def test_strangers_are_refused_and_a_stopped_dialog_writes_nothing(self):
        s = self.served
        own = {"X-Pdehost-Token": s.token}
        cases = [
            ("the page without the token", s.base + "/", "GET", {}, 403),
            ("the page with a wrong token", s.base + "/?token=" + "0" * len(s.token), "GET",
             {}, 403),
            ("the state without the token", s.base + "/state", "GET", {}, 403),
            ("an action without the token", s.base + "/action", "POST",
             {"Content-Type": "application/json"}, 403),
            ("the page from another site", s.url, "GET", {"Origin": "http://example.com"}, 403),
            ("an action from another site", s.base + "/action", "POST",
             dict(own, Origin="http://example.com"), 403),
            ("a claim from another port of this machine", s.base + "/claim", "POST",
             dict(own, Origin="http://127.0.0.1:%d" % (s.port + 1)), 403),
            ("another host name for this address", s.url, "GET",
             {"Host": "example.com:%d" % s.port}, 403),
            ("the page with its token", s.url, "GET", {}, 200),
            ("the page from itself", s.url, "GET",
             {"Origin": "http://127.0.0.1:%d" % s.port}, 200),
        ]
        for name, url, method, headers, want in cases:
            with self.subTest(name):
                status, text = request(url, method, headers,
                                       "{}" if method == "POST" else None)
                self.assertEqual(status, want, text)
                if want == 403:
                    self.assertNotIn(s.token, text)
        s.process.send_signal(signal.SIGTERM)
        code, out, err = s.wait()
        self.assertEqual(code, 1, err)
        self.assertIn("no ticket is written", err)
        self.assertFalse(os.path.exists(s.ticket))


class OneDriver(unittest.TestCase):
    """The server's own rules, without a browser: one driver, actions on the picture shown."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.served = Served(self.tmp.name)

    def tearDown(self):
        self.served.close()
        self.tmp.cleanup()

    def test_one_tab_drives_and_acts_on_the_picture_it_was_shown(self):
        import json
        s = self.served
        own = {"X-Pdehost-Token": s.token}
        status, text = request(s.base + "/claim", "POST", own, "")
        self.assertEqual(status, 200, text)
        mine = dict(own, **{"X-Pdehost-Driver": json.loads(text)["driver"]})
        status, text = request(s.base + "/claim", "POST", own, "")
        self.assertEqual(status, 409, "a second tab takes the dialog")
        self.assertIn("another tab", json.loads(text)["message"])
        status, _ = request(s.base + "/state", "GET", own)
        self.assertEqual(status, 409, "a tab that did not claim reads the dialog")
        status, text = request(s.base + "/state", "GET", mine)
        self.assertEqual(status, 200, text)
        state = json.loads(text)
        self.assertEqual(state["state"], "open")
        cancel = [v["id"] for v in state["windows"][-1]["views"] if v["name"] == "Cancel"][0]
        status, text = request(s.base + "/action", "POST", mine, "{")
        self.assertEqual(status, 400, text)
        self.assertIn("does not know", json.loads(text)["notice"])
        stale = json.dumps({"do": "click", "view": cancel, "generation": state["generation"] - 1})
        status, text = request(s.base + "/action", "POST", mine, stale)
        self.assertEqual(status, 409, "an action on an old picture was done")
        self.assertEqual(json.loads(text)["state"], "open")
        click = json.dumps({"do": "click", "view": cancel, "generation": state["generation"]})
        status, text = request(s.base + "/action", "POST", mine, click)
        self.assertEqual(status, 200, text)
        self.assertEqual(json.loads(text)["state"], "done")
        code, out, err = s.wait()
        self.assertEqual(code, 0, err)
        self.assertFalse(os.path.exists(s.ticket), "Cancel wrote a ticket")


def chromium():
    """A headless Chromium under Selenium, or None with the reason."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as e:
        return None, "python3-selenium is missing (%s)" % e
    browser = shutil.which("chromium")
    driver = shutil.which("chromedriver")
    if not browser or not driver:
        return None, "chromium or chromium-driver is missing"
    profile = tempfile.mkdtemp(prefix="serve-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = browser
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + profile, "--window-size=1100,900",
                 "--force-device-scale-factor=1"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    d = webdriver.Chrome(service=Service(executable_path=driver), options=options)
    d.profile = profile
    return d, ""


class Browser(unittest.TestCase):
    def setUp(self):
        self.driver, why = chromium()
        if not self.driver:
            raise RuntimeError(why)
        self.tmp = tempfile.TemporaryDirectory()
        self.served = Served(self.tmp.name)

    def tearDown(self):
        self.driver.quit()
        shutil.rmtree(self.driver.profile, ignore_errors=True)
        self.served.close()
        self.tmp.cleanup()

    # The page marks each picture it has finished drawing with its generation.
    def generation(self):
        return int(self.driver.find_element("tag name", "body").get_attribute("data-generation"))

    def settle(self, after):
        from selenium.webdriver.support.ui import WebDriverWait

        def drawn(d):
            body = d.find_element("tag name", "body")
            return (body.get_attribute("data-busy") == "0" and
                    (int(body.get_attribute("data-generation")) > after or
                     body.get_attribute("data-state") != "open"))
        WebDriverWait(self.driver, 30).until(drawn)

    def act(self, do):
        before = self.generation()
        do()
        self.settle(before)

    def view(self, window, role, name):
        """The element of a view of the front window by role (or roles, "a|b") and name."""
        roles = " or ".join("@role='%s'" % r for r in role.split("|"))
        xpath = ("//section[@data-name='%s' and contains(@class,'front')]"
                 "//*[(%s) and (@aria-label='%s' or (not(@aria-label) and text()='%s'))]"
                 % (window, roles, name, name))
        found = self.driver.find_elements("xpath", xpath)
        self.assertTrue(found, "no %s %r in window %r" % (role, name, window))
        return found[0]

    def click(self, window, role, name):
        element = self.view(window, role, name)
        self.act(element.click)

    def pick(self, window, name, path):
        """Opens the popup or menu button named name and chooses the item at path (texts,
        top down)."""
        self.view(window, "combobox|button", name).click()
        menu = self.driver.find_element("css selector", ".menu")
        for i, text in enumerate(path):
            rows = [r for r in menu.find_elements("xpath", ".//*[@role='option' or @role='menuitem']")
                    if r.is_displayed() and r.get_attribute("innerText").split("\n")[0] == text]
            self.assertTrue(rows, "no item %r in the menu of %r" % (text, name))
            if i + 1 < len(path):
                rows[0].click()
                menu = rows[0]
            else:
                self.act(rows[0].click)

    def keys(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        self.act(lambda: ActionChains(self.driver).send_keys(*keys).perform())

    def test_a_person_prints_with_clicks_and_keys(self):
        from selenium.webdriver.common.keys import Keys
        from selenium.webdriver.support.ui import WebDriverWait
        d = self.driver
        d.get(self.served.url)
        WebDriverWait(d, 30).until(lambda d: self.generation() >= 1)
        self.assertEqual(d.title, "Print")

        # A second tab on the same address is told that this one drives the dialog.
        first = d.current_window_handle
        d.switch_to.new_window("tab")
        d.get(self.served.url)
        WebDriverWait(d, 30).until(
            lambda d: d.find_element("tag name", "body").get_attribute("data-state") == "busy")
        self.assertIn("another tab", d.find_element("id", "status").text)
        self.assertFalse(d.find_elements("css selector", "section.window"))
        d.close()
        d.switch_to.window(first)

        # The copies: a click into the field, then the keys. Print with none asks for a
        # number in an alert, which the page shows in front and answers by a click.
        self.click("Print", "textbox", "Copies:")
        self.keys(Keys.BACKSPACE)
        self.click("Print", "button", "Print")
        self.assertTrue(d.find_elements(
            "css selector", "section.window.front[data-name='Alert'][role='alertdialog']"))
        self.click("Alert", "button", "OK")
        self.assertFalse(d.find_elements("css selector", "section.window[data-name='Alert']"))
        self.keys("3")
        self.assertEqual(self.view("Print", "textbox", "Copies:").get_attribute("textContent"), "3")

        self.pick("Print", "Copies & Pages", ["Printer Features"])
        self.pick("Print", "Job Type:", ["Sample Set"])
        self.pick("Print", "Stock", ["Color", "Yellow"])
        if ARGS.screenshot:
            self.view("Print", "button", "Stock").click()
            d.save_screenshot(ARGS.screenshot)
            # Escape closes the page's menu; the dialog sees nothing.
            from selenium.webdriver.common.action_chains import ActionChains
            ActionChains(d).send_keys(Keys.ESCAPE).perform()
            self.assertFalse(d.find_elements("css selector", ".menu"))
        self.pick("Print", "Stock", ["Transparency Separators..."])
        self.assertTrue(d.find_elements("css selector", "section.window.front[data-name='Separators']"))
        self.assertTrue(d.find_elements("css selector", "section.window[data-name='Print'][inert]"),
                        "the dialog behind the separators dialog takes no clicks")
        self.pick("Separators", "Separators:", ["Printed Separators"])
        self.click("Separators", "button", "OK")
        self.assertFalse(d.find_elements("css selector", "section.window[data-name='Separators']"))

        self.click("Print", "button", "Print")
        status = d.find_element("id", "status")
        self.assertEqual(d.find_element("tag name", "body").get_attribute("data-state"), "done")
        self.assertIn(self.served.ticket, status.text)

        code, out, err = self.served.wait()
        self.assertEqual(code, 0, err)
        with open(self.served.ticket, "rb") as f:
            ticket = plistlib.load(f)
        ppd = ticket["com.apple.print.ticket.PPDDict"]
        self.assertEqual(ticket["com.apple.print.PrintSettings.PMCopies"], 3)
        self.assertEqual(ticket["com.ombrel.print.JobType"]["JobType"], 8)  # Sample Set
        self.assertEqual(ppd["MediaColor"], "Yellow")
        self.assertEqual(ppd["OBSlipSheetPrint"], "Printed")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--pdehost", required=True)
    parser.add_argument("--plugins", required=True)
    parser.add_argument("--ppd", required=True)
    parser.add_argument("--screenshot")
    ARGS, rest = parser.parse_known_args()
    if "Browser" in rest:
        d, why = chromium()
        if not d:
            if os.environ.get("CI") == "true":
                print("serve_test: %s; under CI the browser test must run" % why, file=sys.stderr)
                return 1
            print("serve_test: skipped: %s" % why, file=sys.stderr)
            return SKIP
        d.quit()
        shutil.rmtree(d.profile, ignore_errors=True)
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
